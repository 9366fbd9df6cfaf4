#!/usr/bin/env bash
# Sets up a Debian machine, builds everything and runs every test:
#   1. the AddressSanitizer + UndefinedBehaviorSanitizer build of all code, tests and benchmarks,
#      optimised (RelWithDebInfo), so that the tests run the code as it ships; with the whole CTest
#      suite (GUI tests offscreen, window tests under Xvfb, each benchmark once with a tiny minimum
#      time);
#   2. the ThreadSanitizer build of the concurrency tests;
#   3. the libFuzzer targets (clang, AddressSanitizer + UndefinedBehaviorSanitizer), each run for a
#      bounded time (FUZZ_SECONDS, default 10: the optimised sanitizer build and the benchmark runs
#      need the room to keep the whole run near 25 minutes on 8 cores) from the seeds in tests/data.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
JOBS=$(nproc)

bash tools/setup.sh

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_string_checks=1"
export LSAN_OPTIONS="suppressions=$ROOT/tools/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$ROOT/tools/tsan.supp"

# A display for the tests that need one, unless the caller has one. Xvfb picks a free display
# number itself (-displayfd), so several test runs on one machine do not share or kill one server.
# -noreset: by default the server resets whenever its last client leaves, and a program connecting
# during that reset is refused ("could not connect to display"); the tests start many short-lived
# clients (xclip, xwininfo, the chart program), so that happened now and then.
if [ -z "${DISPLAY:-}" ] && command -v Xvfb >/dev/null; then
  DISPLAY_FILE=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$DISPLAY_FILE" >/dev/null 2>&1 &
  XVFB_PID=$!
  trap 'kill $XVFB_PID 2>/dev/null || true; rm -f "$DISPLAY_FILE"' EXIT
  for _ in $(seq 100); do [ -s "$DISPLAY_FILE" ] && break; sleep 0.1; done
  if [ -s "$DISPLAY_FILE" ]; then
    export DISPLAY=":$(head -n 1 "$DISPLAY_FILE")"
  else
    echo "test: Xvfb did not start; window tests will be skipped" >&2
  fi
fi

cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELVARA_SANITIZE=address
cmake --build build/asan -j "$JOBS"

cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKELVARA_SANITIZE=thread \
  -DKELVARA_BUILD_BENCH=OFF
cmake --build build/tsan -j "$JOBS" --target concurrency_tests

# Only the fuzz targets are built in this tree; every library they link carries the fuzzer's
# coverage instrumentation.
CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKELVARA_SANITIZE=address -DKELVARA_BUILD_FUZZ=ON -DKELVARA_BUILD_TESTS=OFF -DKELVARA_BUILD_BENCH=OFF \
  -DCMAKE_C_FLAGS=-fsanitize=fuzzer-no-link -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link
cmake --build build/fuzz -j "$JOBS" --target fuzz_targets

status=0
run_fuzzer() {  # name, seed folder, [extra libFuzzer options]
  local name=$1 seeds=$2
  shift 2
  local corpus=build/fuzz/corpus/$name
  mkdir -p "$corpus"
  echo "fuzz: $name for ${FUZZ_SECONDS:-10} s"
  if ! "build/fuzz/fuzz/$name" -max_total_time="${FUZZ_SECONDS:-10}" -timeout=10 -rss_limit_mb=2048 \
      -print_final_stats=1 "$@" "$corpus" "$seeds" >"build/fuzz/$name.log" 2>&1; then
    tail -n 60 "build/fuzz/$name.log"
    echo "fuzz: $name FAILED"
    status=1
  else
    grep -E "stat::number_of_executed_units|Done" "build/fuzz/$name.log" | tail -n 2 || true
  fi
}
run_fuzzer fuzz_xml_loader tests/data/persistence -dict=fuzz/persistence_xml.dict
run_fuzzer fuzz_binary_reader tests/data/persistence
run_fuzzer fuzz_compact_xml tests/data/compact -dict=fuzz/compact_xml.dict
run_fuzzer fuzz_registry_hive tests/data/platform/registry
run_fuzzer fuzz_command_line tests/data/shell/commandline
run_fuzzer fuzz_ini_reader tests/data/CommonUtils
run_fuzzer fuzz_dde_macro tests/data/shell/ddemacro
run_fuzzer fuzz_chart_command_line tests/data/chart/commandline
run_fuzzer fuzz_chart_document tests/data/KvrCommon -dict=fuzz/chart_document.dict
run_fuzzer fuzz_rtf_reader tests/data/shell/rtf -dict=fuzz/rtf_reader.dict
run_fuzzer fuzz_eml_message tests/data/mailhost
run_fuzzer fuzz_sender_date tests/data/kelvapp-addin/senders
run_fuzzer fuzz_versions_file tests/data/shell/versions
run_fuzzer fuzz_ico tests/data/CommonOLK/ico

ctest --test-dir build/tsan -L concurrency --output-on-failure -j "$JOBS" || status=1
ctest --test-dir build/asan --output-on-failure -j "$JOBS" || status=1
exit $status
