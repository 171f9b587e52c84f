#!/usr/bin/env bash
# Builds the project twice (warnings as errors; then with AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs the whole test suite in both builds.
# Usage: scripts/test.sh [extra ctest arguments]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh" --tests

# Printing is tested through a real CUPS queue that lands jobs as PDF files.
export TIBERLAN_TEST_QUEUE=$("$root/scripts/cups-queue.sh")

jobs=$(nproc)
run_build() {
  local dir=$1; shift
  cmake -S "$root" -B "$root/build/$dir" -G Ninja "$@" >/dev/null
  cmake --build "$root/build/$dir" -j "$jobs"
  # Tests that need a display get an offscreen one; none opens a real window.
  QT_QPA_PLATFORM=offscreen ctest --test-dir "$root/build/$dir" -j "$jobs" \
    --output-on-failure --timeout 600 "${extra[@]}"
}
extra=("$@")

run_build release -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTIBERLAN_WERROR=ON
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
  run_build asan -DCMAKE_BUILD_TYPE=Debug -DTIBERLAN_WERROR=ON -DTIBERLAN_SANITIZE=ON
# Bounded libFuzzer runs (clang, builds of their own) over every reader fed from outside: the
# chromatogram stream, then the blocks, method, definitions, prepared pages, rich text and blank
# chromatogram, 20 s each. bench/FUZZING.md says how to run them longer.
"$root/tests/loader/fuzz/run-fuzz.sh" 40 "$root/build/fuzz" >"$root/build/fuzz.log" 2>&1 \
  || { tail -40 "$root/build/fuzz.log"; echo "test.sh: fuzzing found a failure" >&2; exit 1; }
"$root/tests/fuzz/run-fuzz.sh" 20 "$root/build/fuzz-all" "$root/build/release" \
  >"$root/build/fuzz-all.log" 2>&1 \
  || { tail -60 "$root/build/fuzz-all.log"; echo "test.sh: fuzzing found a failure" >&2; exit 1; }
echo "test.sh: all tests passed"
