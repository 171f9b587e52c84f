#!/usr/bin/env bash
# The main job, end to end: a synthetic chromatogram is made, processed by the processing
# library as the workstation would, inspected, and sent as print jobs to TiberlanPrint through
# real shared memory: once exported as PDF, once printed to a CUPS PDF queue.
# Output lands in build/demo/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"

build="$root/build/release"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc)"

out="$root/build/demo"
mkdir -p "$out"
host="$build/host/tiberlan-host"
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}

echo "== synthesise a chromatogram"
"$host" synth --out "$out/demo.chrom" --seed 1
echo "== process it with libTiberlanProc"
"$host" process "$out/demo.chrom" --out "$out/demo-processed.chrom"
echo "== inspect the result"
"$host" info "$out/demo-processed.chrom"
echo "== chromatogram report through shared memory and TiberlanPrint, exported as PDF"
rm -f "$out/demo-report.pdf"
"$host" print "$out/demo-processed.chrom" --export-type 6 --to "$out/demo-report.pdf"
pdftotext -layout "$out/demo-report.pdf" - | sed -n '1,60p'
echo "== the same job printed through the CUPS queue $("$root/scripts/cups-queue.sh")"
"$host" print "$out/demo-processed.chrom"
echo
echo "Report: $out/demo-report.pdf; printed copy: the newest PDF in ~/PDF"
