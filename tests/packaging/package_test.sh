#!/bin/sh
# The Debian package as a distribution would take it: made by cpack from the
# build tree, passed by lintian without an error, holding the stripped program,
# the compressed manual page, the licence, the changelog, the desktop entry
# and its icon; the packaged program runs.
# Usage: package_test.sh BUILD_DIR. Exits 77 (skipped) without lintian.
set -eu
build=$1
command -v lintian >/dev/null 2>&1 || { echo "lintian is not installed"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

cpack --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log"; fail "cpack"; }
deb=$(ls "$work"/*.deb)

lintian --display-info "$deb" >"$work/lintian.log" 2>&1 || true
cat "$work/lintian.log"
! grep -q '^E:' "$work/lintian.log" || fail "lintian reports errors"

dpkg-deb -x "$deb" "$work/root"
root=$work/root/usr
for file in bin/rastron share/man/man1/rastron.1.gz share/doc/rastron/copyright share/doc/rastron/changelog.gz \
  share/applications/rastron.desktop share/icons/hicolor/48x48/apps/rastron.png \
  share/icons/hicolor/256x256/apps/rastron.png; do
  [ -f "$root/$file" ] || fail "$file is not in the package"
done
! readelf -S "$root/bin/rastron" | grep -q -e '\.debug_' -e '\.symtab' || fail "the program is not stripped"
gzip -t "$root/share/man/man1/rastron.1.gz" || fail "the manual page is not gzip"
grep -q 'MIT License\|License: Expat' "$root/share/doc/rastron/copyright" || fail "no licence in the copyright file"
dpkg-deb -f "$deb" Description | sed -n 2p | grep -q . || fail "no extended description"

desktop=$root/share/applications/rastron.desktop
grep -qx 'Exec=rastron %f' "$desktop" || fail "desktop entry: Exec"
grep -qx 'MimeType=image/gif;' "$desktop" || fail "desktop entry: MimeType"
grep -qx 'Icon=rastron' "$desktop" || fail "desktop entry: Icon"
if command -v desktop-file-validate >/dev/null 2>&1; then desktop-file-validate "$desktop" || fail "desktop entry"; fi

[ "$("$root/bin/rastron" --version)" = "rastron $(dpkg-deb -f "$deb" Version)" ] || fail "the packaged program does not run"
zcat "$root/share/man/man1/rastron.1.gz" | grep -q "^\.TH .*\"RASTRON $(dpkg-deb -f "$deb" Version)\"" ||
  fail "the manual page does not carry the version"
echo "package passes"
