#!/usr/bin/env bash
# Fuzzes the chromatogram reader for a bounded time.
# Usage: run-fuzz.sh SECONDS [BUILD_DIR]
# Builds the reader with clang (libFuzzer, ASan, UBSan) in BUILD_DIR (default
# build/loader-fuzz), writes a seed corpus with the stream writers and runs the fuzzer over it.
# Exit status: 0 when no input failed, non-zero otherwise (the failing input is kept in
# BUILD_DIR/artifacts).
set -euo pipefail
seconds=${1:?usage: run-fuzz.sh SECONDS [BUILD_DIR]}
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
build=${2:-$root/build/loader-fuzz}

cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$build" -j 2 >/dev/null

mkdir -p "$build/seeds" "$build/corpus" "$build/artifacts"
"$build/gen_seeds" "$build/seeds"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}
exec "$build/fuzz_chrom" "$build/corpus" "$build/seeds" \
  -max_total_time="$seconds" -max_len=131072 -rss_limit_mb=2048 -timeout=20 \
  -artifact_prefix="$build/artifacts/" -print_final_stats=1
