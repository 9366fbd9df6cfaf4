#!/usr/bin/env bash
# Sets up a Debian machine, builds the chart program and opens its window with the given arguments.
# The window needs a display: a desktop session, or a virtual one (xvfb-run bash tools/run.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DKELVARA_BUILD_TESTS=OFF \
  -DKELVARA_BUILD_BENCH=OFF
cmake --build build/release -j "$(nproc)" --target kelvapp
exec build/release/src/programs/kelvapp/kelvapp "$@"
