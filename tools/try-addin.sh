#!/usr/bin/env bash
# Runs the add-in in kvr-mailhost on the sample messages so a person can try it: registers the
# add-in library for the user, then opens the host's window (with a display) or, without one,
# prints the ribbon and the command bars and clicks the command given.
#   tools/try-addin.sh <add-in library> [control to click]
# The build folder is ./build unless BUILD names another.
set -euo pipefail
cd "$(dirname "$0")/.."
library=${1:?usage: tools/try-addin.sh <add-in library> [control to click]}
host=${BUILD:-build}/src/programs/kvr-mailhost/kvr-mailhost
mails=()
for mail in data/samples/*.eml; do mails+=(--mail "$mail"); done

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
