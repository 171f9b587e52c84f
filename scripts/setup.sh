#!/usr/bin/env bash
# Installs every Debian 12 package the project needs to build, test and run its demo.
# Idempotent: packages already present are skipped, so a second run does nothing.
set -euo pipefail

packages=(
  # toolchain
  build-essential cmake ninja-build ccache pkg-config clang libclang-rt-14-dev git gcc-multilib
  # tests and benchmarks
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  # profiling the processing library
  linux-perf valgrind
  # Qt 6 for the print program, its preview and its pictures
  qt6-base-dev qt6-base-dev-tools qt6-image-formats-plugins libqt6svg6 libgl-dev
  # Qt's own dialogs (file, print, message boxes) in Russian
  qt6-translations-l10n
  # export writers
  libxlsxwriter-dev libzip-dev libgif-dev libtiff-dev zlib1g-dev
  # the PDF writer's font subsets
  libharfbuzz-dev libdeflate-dev
  # printing
  libcups2-dev cups cups-client printer-driver-cups-pdf
  # fonts with Cyrillic glyphs, and a display server for GUI tests
  fonts-dejavu-core fonts-dejavu-extra fonts-liberation2 xvfb xauth
  # independent readers the tests check output with
  poppler-utils python3 python3-numpy python3-scipy python3-xlrd python3-openpyxl imagemagick
  libreoffice-writer-nogui libreoffice-calc-nogui python3-lxml chromium qpdf
  # the peer the PDF benchmark compares with
  python3-reportlab
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
echo "setup: installing ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
