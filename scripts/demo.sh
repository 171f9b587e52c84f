#!/usr/bin/env bash
# The main job, end to end: a synthetic chromatogram is made, processed by the processing
# library as the workstation would, inspected, and sent as print jobs to TiberlanPrint through
# real shared memory: exported as PDF, as the results workbook and as the LIMS XML document,
# then printed to a CUPS PDF queue.
# Output lands in build/demo/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"

# Only what the demo runs: the host, which brings the print program and the processing library.
build="$root/build/release"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc)" --target tiberlan-host

out="$root/build/demo"
mkdir -p "$out"
host="$build/host/tiberlan-host"
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}

echo "== synthesise a chromatogram (the built-in demo run: refinery gas on FID and TCD)"
"$host" synth --job chrom --out "$out/demo.chr" --seed 1
echo "== process it with libTiberlanProc"
"$host" process "$out/demo.chr" --out "$out/demo-processed.chr"
echo "== inspect the result"
"$host" info "$out/demo-processed.chr"
echo "== chromatogram report through shared memory and TiberlanPrint, exported as PDF"
"$host" print "$out/demo-processed.chr" --export-type 6 --to "$out/demo-report.pdf" --overwrite
pdftotext -layout "$out/demo-report.pdf" - | sed -n '1,60p'
echo "== the same job exported as the results workbook"
"$host" print "$out/demo-processed.chr" --export-type 7 --to "$out/demo-results.xlsx" --overwrite
/usr/bin/python3 - "$out/demo-results.xlsx" <<'PY'
import sys, openpyxl
book = openpyxl.load_workbook(sys.argv[1])
for sheet in book.worksheets:
    print(f"sheet {sheet.title!r}: {sheet.max_row} rows x {sheet.max_column} columns")
PY
echo "== the same job exported as the LIMS XML document"
"$host" print "$out/demo-processed.chr" --export-type 14 --to "$out/demo-lims.xml" --overwrite
sed -n '1,30p' "$out/demo-lims.xml"
echo "== the same job printed through the CUPS queue $("$root/scripts/cups-queue.sh")"
"$host" print "$out/demo-processed.chr"
echo
echo "Report:    $out/demo-report.pdf"
echo "Workbook:  $out/demo-results.xlsx"
echo "LIMS XML:  $out/demo-lims.xml"
echo "Printed copy: the newest PDF in ~/PDF"
