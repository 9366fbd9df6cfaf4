#!/usr/bin/env bash
# Runs the add-in in kvr-mailhost on the sample messages so a person can try it: registers the
# add-in library for the user, then opens the host's window (with a display) or, without one,
# prints the ribbon and the command bars and clicks the command given.
#   tools/try-addin.sh <add-in library> [control to click]
# Like tools/run.sh it sets up the machine and builds the host, the add-in library KvrOutlook and
# the chart program it starts (release build in build/release) first, so the library can be the
# one built here: build/release/src/programs/kelvapp/x64/KvrOutlook64.so.
set -euo pipefail
cd "$(dirname "$0")/.."
library=${1:?usage: tools/try-addin.sh <add-in library> [control to click]}
bash tools/setup.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DKELVARA_BUILD_TESTS=OFF \
  -DKELVARA_BUILD_BENCH=OFF >/dev/null
cmake --build build/release -j "$(nproc)" --target kvr-mailhost KvrOutlook kelvapp
host=build/release/src/programs/kvr-mailhost/kvr-mailhost
mails=()
for mail in data/samples/*.eml; do mails+=(--mail "$mail"); done

# Registered by its full path, as a registration tool records it.
library=$(realpath "$library")
"$host" register "$library"
if [ -n "${DISPLAY:-}" ] && [ -z "${2:-}" ]; then
  exec "$host" --gui "${mails[@]}"
fi
script=$(mktemp)
trap 'rm -f "$script"' EXIT
{
  echo "ribbon Microsoft.Outlook.Explorer"
  echo "bars"
  if [ -n "${2:-}" ]; then echo "click $2"; fi
} >"$script"
"$host" "${mails[@]}" run "$script"
