#!/usr/bin/env bash
# Installs the Debian 12 packages the project needs. Without arguments: what the demo needs to
# build and run (compilers, Qt, the export libraries, CUPS with its PDF queue, fonts, the
# readers the demo prints with). With --package: also what making the Debian package needs.
# With --tests: also what only the tests, fuzzing, benchmarks and the package check add (clang,
# LibreOffice, Chromium, Python readers, qpdf, ReportLab, lintian).
# Idempotent: packages already present are skipped, so a second run does nothing.
set -euo pipefail

packages=(
  # toolchain (GoogleTest too: the build's configuration looks for it)
  build-essential cmake ninja-build ccache pkg-config git libgtest-dev libgmock-dev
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
  # chromatograms of other systems (AIA/ANDI netCDF)
  libnetcdf-dev
  # fonts with Cyrillic glyphs
  fonts-dejavu-core fonts-dejavu-extra fonts-liberation2
  # what the demo shows its results with
  poppler-utils python3 python3-openpyxl
)
test_packages=(
  # sanitizer and fuzz builds, 32-bit checks
  googletest clang libclang-rt-14-dev gcc-multilib
  # benchmarks and profiling
  libbenchmark-dev linux-perf valgrind
  # a display server for GUI tests
  xvfb xauth
  # independent readers the tests check output with
  python3-numpy python3-scipy python3-xlrd imagemagick libreoffice-writer-nogui
  libreoffice-calc-nogui python3-lxml chromium qpdf
  # the peer the PDF benchmark compares with
  python3-reportlab
  # the labs' own locale, which the page tests print under
  locales
  # the Debian package check
  lintian dpkg-dev
  # the independent netCDF writer the import tests use
  python3-netcdf4
)
# What making the Debian package adds (scripts/package.sh; the package test too): CPack reads
# the programs' library needs with dpkg-shlibdeps, which needs `file`.
package_packages=(dpkg-dev file)
tests=0
case "${1:-}" in
  --tests) packages+=("${test_packages[@]}" "${package_packages[@]}"); tests=1 ;;
  --package) packages+=("${package_packages[@]}") ;;
  "") ;;
  *) echo "usage: scripts/setup.sh [--tests | --package]" >&2; exit 2 ;;
esac

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
# The Russian locale (decimal comma) the page tests print under; generated once. Only the tests
# need it, and only they install the locale definitions it is made from.
ru_locale() {
  [ $tests -eq 1 ] || return 0
  locale -a 2>/dev/null | grep -qix 'ru_RU.utf8' || $sudo localedef -i ru_RU -f UTF-8 ru_RU.UTF-8
}

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  ru_locale
  exit 0
fi

echo "setup: installing ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
ru_locale
