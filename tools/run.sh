#!/usr/bin/env bash
# Sets up a Debian machine, builds the chart program and runs it with the given arguments.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DKELVARA_BUILD_TESTS=OFF \
  -DKELVARA_BUILD_BENCH=OFF
cmake --build build/release -j "$(nproc)" --target kelvapp
exec build/release/src/programs/kelvapp/kelvapp "$@"
