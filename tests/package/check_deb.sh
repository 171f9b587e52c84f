#!/usr/bin/env bash
# Builds the Debian package of a finished build and checks it as a user gets it: the files in
# their places, dependencies found by dpkg-shlibdeps, no lintian error, and the installed
# tiberlan-host printing a chromatogram report through the installed TiberlanPrint.
# Usage: check_deb.sh BUILD_DIR LIBDIR (LIBDIR below the prefix, e.g. lib/x86_64-linux-gnu)
set -euo pipefail
build=$1
libdir=usr/$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "check_deb: $*" >&2; exit 1; }

(cd "$build" && cpack -G DEB -B "$work/cpack") >"$work/cpack.log" 2>&1 \
  || { cat "$work/cpack.log"; fail "cpack failed"; }
debs=("$work"/cpack/tiberlan_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "no single tiberlan_*.deb was made"
deb=${debs[0]}
echo "package: $(basename "$deb")"

listing=$(dpkg -c "$deb")
for f in usr/bin/TiberlanPrint usr/bin/tiberlan-host usr/bin/tiberlan-report \
         "$libdir/libTiberlanProc.so" "$libdir/pkgconfig/TiberlanProc.pc" \
         usr/include/TiberlanProc.h \
         usr/share/man/man1/TiberlanPrint.1.gz usr/share/man/man1/tiberlan-host.1.gz \
         usr/share/man/man1/tiberlan-report.1.gz \
         usr/share/doc/tiberlan/README.md usr/share/doc/tiberlan/copyright \
         usr/share/doc/tiberlan/changelog.gz usr/share/doc/tiberlan/definition-format.md \
         usr/share/tiberlan/templates/CommonReport.fr3; do
  grep -qE " \./$f\$" <<<"$listing" || fail "$f is not in the package"
done
# Nothing of the build tree or the sources travels with it.
if grep -qE '\.(o|a|cpp)$|CMakeFiles' <<<"$listing"; then fail "build files in the package"; fi

depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for lib in libqt6gui6 libqt6widgets6 libqt6printsupport6 libxlsxwriter libc6; do
  grep -q "$lib" <<<"$depends" || fail "Depends lacks $lib"
done

# The installed programs, unpacked and run with the paths an installation would give them.
dpkg-deb -x "$deb" "$work/root"
mkdir -p "$work/config" "$work/out"
run() {
  env -u XDG_RUNTIME_DIR -u DISPLAY -u WAYLAND_DISPLAY -u TIBERLAN_PRINT \
    XDG_CONFIG_HOME="$work/config" XDG_CONFIG_DIRS="$work/none" QT_QPA_PLATFORM=offscreen \
    LD_LIBRARY_PATH="$work/root/$libdir" TIBERLAN_PROC_LIB="$work/root/$libdir/libTiberlanProc.so" \
    "$@"
}
run "$work/root/usr/bin/tiberlan-host" --version
run "$work/root/usr/bin/TiberlanPrint" --version
run "$work/root/usr/bin/tiberlan-host" print --job chrom --pdf "$work/out/chrom.pdf" \
  >"$work/host.log" 2>"$work/host.err" || { cat "$work/host.log" "$work/host.err"; fail "the job failed"; }
grep -q "started $work/root/usr/bin/TiberlanPrint " "$work/host.log" \
  || { cat "$work/host.log"; fail "the installed TiberlanPrint did not run the job"; }
[ "$(head -c 5 "$work/out/chrom.pdf")" = "%PDF-" ] || fail "no PDF was printed"
# Other jobs of this user may hold the print lock meanwhile; its notice is the one line allowed.
! grep -v '^waiting for the print lock:' "$work/host.err" >/dev/null \
  || { cat "$work/host.err"; fail "the job wrote to stderr"; }

if command -v lintian >/dev/null; then
  lintian --fail-on error "$deb" >"$work/lintian.log" 2>&1 \
    || { cat "$work/lintian.log"; fail "lintian reports errors"; }
  sed 's/^/lintian: /' "$work/lintian.log"
else
  echo "check_deb: lintian is not installed; not run"
fi
echo "check_deb: ok"
