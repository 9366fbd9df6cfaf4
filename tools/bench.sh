#!/usr/bin/env bash
# Builds an optimised tree and runs every benchmark (by hand; the tests run each only once, briefly).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DKELVARA_BUILD_TESTS=OFF
cmake --build build/release -j "$(nproc)"
for b in build/release/bench/*; do
  if [ -x "$b" ] && [ -f "$b" ]; then echo "== $b"; "$b" "$@"; fi
done
