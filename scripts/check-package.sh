#!/usr/bin/env bash
# Makes the Debian package from a built tree and checks it: the files it
# installs, the dependencies dpkg-shlibdeps found, the desktop entry and the
# AppStream description, and that its qdz runs without widgets.
#
#   scripts/check-package.sh [BUILD_DIR]    (default build/ci; the .deb is left in it)
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$(pwd)
build=$(cd "${1:-build/ci}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

(cd "$build" && cpack -G DEB -B "$build/package" >"$work/cpack.log") ||
  { cat "$work/cpack.log" >&2; exit 1; }
deb=$(ls -t "$build"/package/*.deb | head -1)
failed=0
fail() { echo "check-package.sh: $*" >&2; failed=1; }

contents=$(dpkg-deb -c "$deb" | awk '{ print $6 }')
for path in \
  ./usr/bin/quirlane ./usr/bin/qdz \
  ./usr/share/applications/example.quirlane.Quirlane.desktop \
  ./usr/share/metainfo/example.quirlane.Quirlane.metainfo.xml \
  ./usr/share/icons/hicolor/scalable/apps/quirlane.svg \
  ./usr/share/quirlane/example/Example.qdz \
  ./usr/share/quirlane/example/covers/ \
  ./usr/share/quirlane/icons/quirlane.ico \
  ./usr/share/quirlane/images/noimage.gif \
  ./usr/share/doc/quirlane/html/index.html; do
  grep -qxF "$path" <<<"$contents" || fail "missing $path"
done
if grep -E 'test_|bench_|gen-collection|\.a$|/include/' <<<"$contents"; then
  fail "build or test files in the package"
fi

depends=$(dpkg-deb -f "$deb" Depends)
for package in libqt6core6 libqt6gui6 libqt6widgets6 libsqlite3-0 libqt6svg6 \
  fonts-liberation2; do
  grep -qE "(^|, )$package( |,|$)" <<<"$depends" || fail "Depends lacks $package: $depends"
done

dpkg-deb -x "$deb" "$work/root"
desktop-file-validate "$work/root/usr/share/applications/example.quirlane.Quirlane.desktop" ||
  fail "the desktop entry is not valid"
appstreamcli validate --no-net --pedantic \
  "$work/root/usr/share/metainfo/example.quirlane.Quirlane.metainfo.xml" >"$work/appstream.log" ||
  { cat "$work/appstream.log" >&2; fail "the AppStream description is not valid"; }
"$repo/scripts/check-libraries.sh" "$work/root/usr/bin/qdz" libQt6Widgets libQt6PrintSupport \
  >/dev/null || fail "qdz needs widgets"
"$work/root/usr/bin/qdz" --help >/dev/null || fail "qdz --help fails"

[ $failed -eq 0 ] || exit 1
echo "check-package.sh: $(basename "$deb") holds $(grep -vc '/$' <<<"$contents") files; Depends: $depends"
