#!/usr/bin/env bash
# Builds the installed programs (release, warnings as errors) and makes the Debian package
# build/package/tiberlan_<version>_<arch>.deb; prints its path. Install it with
#   sudo apt install ./build/package/tiberlan_*.deb
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh" --package

build="$root/build/release"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTIBERLAN_WERROR=ON >/dev/null
cmake --build "$build" -j "$(nproc)" \
  --target TiberlanPrint tiberlan-host tiberlan-report TiberlanProc tiberlan_package_files
(cd "$build" && cpack -G DEB -B "$root/build/package" >/dev/null)
ls "$root"/build/package/tiberlan_*.deb
