#!/usr/bin/env bash
# Installs every Debian package that building, testing and benchmarking Kelvara needs.
# Idempotent: packages already installed are skipped, and apt is not touched when none is missing.
set -euo pipefail

PACKAGES=(
  g++ cmake ninja-build pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev libgl-dev
  libpugixml-dev libpcre2-dev nettle-dev libuchardet-dev libboost-stacktrace-dev libboost-dev
  libxcb1-dev libicu-dev
  libgmime-3.0-dev
  libspdlog-dev  # the benchmarks' comparisons only
  libpython3.11-testsuite  # e-mail test messages for the mail host's tests
  clang libclang-rt-14-dev
  libc-bin tzdata
  locales  # de_DE.UTF-8 below: the tests of texts in the user's locale
  python3 python3-cryptography
  xvfb xauth xclip xdotool x11-utils xdg-utils socat openbox
  unrtf  # the reference text of the RTF reader's tests
  icoutils  # icotool: the icon files of the button pictures and their tests
  libxml2-utils  # xmllint checks the manual's pages
  chromium
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
else
  echo "setup: all packages present"
fi

# A locale with a date form of its own, for the tests of the logs' time stamps in the user's
# locale (they are skipped where it is missing).
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
  echo "setup: generating the locale de_DE.UTF-8"
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  $SUDO localedef -i de_DE -c -f UTF-8 -A /usr/share/locale/locale.alias de_DE.UTF-8
fi
