#!/usr/bin/env bash
# Fuzzes every reader fed from outside the print program for a bounded time each: the report
# blocks, the method stream, the report definition, the prepared pages, the rich text and the
# processing library's blank chromatogram (the chromatogram stream has its own script,
# tests/loader/fuzz/run-fuzz.sh).
# Usage: run-fuzz.sh SECONDS_EACH [BUILD_DIR] [RELEASE_BUILD_DIR]
# Builds the targets with clang (libFuzzer, ASan, UBSan) in BUILD_DIR (default build/fuzz-all),
# writes seed inputs with tiberlan-host and tiberlan-report of RELEASE_BUILD_DIR (default
# build/release; without them the runs start from the examples in the tree) and runs each target.
# Exit status: 0 when no input failed; otherwise non-zero, with the failing input kept in
# BUILD_DIR/artifacts/TARGET/.
set -euo pipefail
seconds=${1:?usage: run-fuzz.sh SECONDS_EACH [BUILD_DIR] [RELEASE_BUILD_DIR]}
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${2:-$root/build/fuzz-all}
release=${3:-$root/build/release}
targets=(fuzz_blocks fuzz_method fuzz_definition fuzz_prepared fuzz_rtf proc_fuzz_blank)

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DTIBERLAN_FUZZ=ON -DTIBERLAN_SANITIZE=ON >/dev/null
cmake --build "$build" -j 2 --target "${targets[@]}" >/dev/null

seeds=$build/seeds
rm -rf "$seeds"
for t in "${targets[@]}"; do mkdir -p "$seeds/$t" "$build/corpus/$t" "$build/artifacts/$t"; done
host=$release/host/tiberlan-host
report=$release/engine/tiberlan-report
# Report blocks: the loader's number (its place in fuzz_blocks.cpp), then the block.
block_seed() {  # KIND LOADER_BYTE
  local out=$seeds/fuzz_blocks/$1
  if "$host" synth --job "$1" --out "$out.bin" >/dev/null 2>&1; then
    { printf "\\$(printf '%03o' "$2")"; cat "$out.bin"; } >"$out"
    rm -f "$out.bin"
  fi
}
if [ -x "$host" ]; then
  block_seed noise 1; block_seed statist 2; block_seed rtl 3; block_seed grad 5
  block_seed packet 9; block_seed shod 10; block_seed peak 11; block_seed passport 12
  "$host" synth --job method --out "$seeds/fuzz_method/method" >/dev/null 2>&1 || true
  "$host" synth --out "$seeds/proc_fuzz_blank/blank.chr" --duration 150 --rate 2 >/dev/null 2>&1 || true
  rm -f "$seeds"/proc_fuzz_blank/*.csv
fi
# Pictures: a 2 x 2 BMP, alone and twice in a row, for the picture loaders (6 and 7).
/usr/bin/python3 - "$seeds/fuzz_blocks" <<'PY'
import struct, sys
pixels = b"\x00\x00\xff\x00\xff\x00\x00\x00" * 2
bmp = b"BM" + struct.pack("<IHHI", 14 + 40 + len(pixels), 0, 0, 54) + struct.pack(
    "<IiiHHIIiiII", 40, 2, 2, 1, 24, 0, len(pixels), 2835, 2835, 0, 0) + pixels
open(sys.argv[1] + "/bitmap", "wb").write(b"\x06" + bmp)
open(sys.argv[1] + "/bitmaps", "wb").write(b"\x07" + bmp + bmp)
PY
cp "$root"/print/reports/resources/*.fr3 "$root"/engine/examples/*.fr3 "$seeds/fuzz_definition/"
if [ -x "$report" ]; then
  "$report" "$root/engine/examples/table.fr3" --data "$root/engine/examples/table.json" \
    --prepared "$seeds/fuzz_prepared/table.tbp" >/dev/null 2>&1 || true
fi
printf '{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red255\\green0\\blue0;}\\f0\\fs20 Title {\\b bold}\\par\\trowd\\cellx2000\\cellx4000 a\\cell b\\cell\\row}' \
  >"$seeds/fuzz_rtf/title.rtf"
printf 'plain title text\r\nsecond line' >"$seeds/fuzz_rtf/plain.txt"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}
export QT_QPA_PLATFORM=offscreen
failed=0
for t in "${targets[@]}"; do
  bin=$(find "$build" -name "$t" -type f -perm -u+x | head -1)
  log=$build/$t.log
  status=0
  "$bin" "$build/corpus/$t" "$seeds/$t" -max_total_time="$seconds" -max_len=262144 \
    -rss_limit_mb=2560 -timeout=30 -artifact_prefix="$build/artifacts/$t/" \
    -print_final_stats=1 >"$log" 2>&1 || status=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  found=$(sed -n 's/^stat::new_units_added: *//p' "$log")
  if [ "$status" -eq 0 ]; then
    echo "$t: ${runs:-?} inputs in ${seconds} s, ${found:-?} new, no failure"
  else
    failed=1
    echo "$t: FAILED (exit $status), input kept in $build/artifacts/$t/"
    tail -40 "$log"
  fi
done
exit $failed
