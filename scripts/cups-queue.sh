#!/usr/bin/env bash
# Makes sure a local CUPS server runs with a PDF queue, so printing is tested for real.
# Prints the queue name. Needs root (the set-up script installs cups and cups-pdf).
set -euo pipefail
queue=${TIBERLAN_TEST_QUEUE:-TiberlanPDF}
if ! lpstat -r 2>/dev/null | grep -q "is running"; then
  /usr/sbin/cupsd
  for _ in $(seq 50); do lpstat -r 2>/dev/null | grep -q "is running" && break; sleep 0.1; done
fi
if ! lpstat -p "$queue" >/dev/null 2>&1; then
  lpadmin -p "$queue" -E -v cups-pdf:/ -P /usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd 2>/dev/null
fi
# Jobs sent to "the default printer" land here too.
if ! lpstat -d 2>/dev/null | grep -q "destination:"; then
  lpadmin -d "$queue"
fi
echo "$queue"
