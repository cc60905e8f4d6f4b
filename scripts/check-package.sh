#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes the Debian package from a built tree and checks what a distribution
# asks of it: the files it installs (licence, copyright, changelog, manual
# pages, completion, file type, desktop entry, AppStream description), one
# version everywhere, the dependencies on every library and Qt plugin the
# programs load, the manual pages and the completion against qdz itself,
# the AppStream description pedantically, lintian with nothing unexplained,
# the SPDX line of every source file; then installs the package into a
# minimal Debian 12 root with --no-install-recommends and starts quirlane
# there under a virtual display, on a .qdz opened through its file type.
#
#   scripts/check-package.sh [BUILD_DIR]    (default build/ci; the .deb is left in it)
#
# The minimal root takes mmdebstrap, root and the Debian mirror, and about a
# minute and a half; QUIRLANE_SKIP_ROOT=1 leaves it out (the plugin check by
# dpkg and ldd always runs).
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$(pwd)
build=$(cd "${1:-build/ci}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export LC_ALL=C.UTF-8

(cd "$build" && cpack -G DEB -B "$build/package" >"$work/cpack.log" 2>&1) ||
  { cat "$work/cpack.log" >&2; exit 1; }
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
deb="$build/package/quirlane_${version}_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || { echo "check-package.sh: cpack made no $deb" >&2; exit 1; }
failed=0
fail() { echo "check-package.sh: $*" >&2; failed=1; }

id=org.example.quirlane
contents=$(dpkg-deb -c "$deb" | awk '{ print $6 }')
for path in \
  ./usr/bin/quirlane ./usr/bin/qdz \
  ./usr/share/applications/$id.desktop \
  ./usr/share/metainfo/$id.metainfo.xml \
  ./usr/share/icons/hicolor/scalable/apps/quirlane.svg \
  ./usr/share/mime/packages/quirlane.xml \
  ./usr/share/icons/hicolor/scalable/mimetypes/application-x-quirlane-collection.svg \
  ./usr/share/quirlane/example/Example.qdz \
  ./usr/share/quirlane/example/covers/ \
  ./usr/share/quirlane/icons/quirlane.ico \
  ./usr/share/quirlane/images/noimage.gif \
  ./usr/share/doc/quirlane/html/index.html \
  ./usr/share/doc/quirlane/copyright \
  ./usr/share/doc/quirlane/changelog.gz \
  ./usr/share/man/man1/quirlane.1.gz \
  ./usr/share/man/man1/qdz.1.gz \
  ./usr/share/bash-completion/completions/qdz; do
  grep -qxF "$path" <<<"$contents" || fail "missing $path"
done
if grep -E 'test_|bench_|gen-collection|\.a$|/include/' <<<"$contents"; then
  fail "build or test files in the package"
fi

dpkg-deb -x "$deb" "$work/root"
root=$work/root
qdz=$root/usr/bin/qdz
quirlane=$root/usr/bin/quirlane

# Licence and copyright: the GPL's text at the top of the tree, the
# machine-readable copyright file naming it, SPDX lines in the sources.
if [ -f /usr/share/common-licenses/GPL-3 ]; then
  cmp -s LICENSE /usr/share/common-licenses/GPL-3 || fail "LICENSE is not the text of the GPL 3"
fi
copyright=$root/usr/share/doc/quirlane/copyright
head -1 "$copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
  fail "the copyright file is not in the machine-readable format"
grep -qx 'License: GPL-3+' "$copyright" || fail "the copyright file does not name GPL-3+"
grep -q '/usr/share/common-licenses/GPL-3' "$copyright" ||
  fail "the copyright file does not point to the licence's text"
grep -q '<project_license>GPL-3.0-or-later</project_license>' \
  "$root/usr/share/metainfo/$id.metainfo.xml" || fail "AppStream names no GPL-3.0-or-later"
scripts/add-spdx.sh --check >/dev/null 2>"$work/spdx.log" ||
  fail "$(head -1 "$work/spdx.log" | sed 's/^add-spdx.sh: //; s/:$//')"

# One version: the package, its changelog, AppStream, both programs.
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "the package is not version $version"
changelog_version=$(zcat "$root/usr/share/doc/quirlane/changelog.gz" | dpkg-parsechangelog -l- -S Version)
[ "$changelog_version" = "$version" ] || fail "the changelog says $changelog_version, not $version"
grep -q "<release version=\"$version\"" "$root/usr/share/metainfo/$id.metainfo.xml" ||
  fail "AppStream has no release $version"
[ "$("$qdz" --version)" = "qdz $version" ] || fail "qdz --version does not say $version"
[ "$(env -u DISPLAY -u WAYLAND_DISPLAY "$quirlane" --version)" = "quirlane $version" ] ||
  fail "quirlane --version does not say $version"
env -u DISPLAY -u WAYLAND_DISPLAY "$quirlane" --help | grep -q '^Usage: quirlane' ||
  fail "quirlane --help shows no usage"

# Dependencies: the libraries dpkg-shlibdeps found, and the package of every
# Qt plugin the programs load named among them (the minimal root below
# confirms the list by what a start really loads).
depends=$(dpkg-deb -f "$deb" Depends)
depends_on() { grep -qE "(^|, )$1( |,|$)" <<<"$depends"; }
for package in libqt6core6 libqt6gui6 libqt6widgets6 libqt6printsupport6 libsqlite3-0 \
  libqt6svg6 fonts-liberation2; do
  depends_on "$package" || fail "Depends lacks $package: $depends"
done
plugins=$(qtpaths6 --plugin-dir 2>/dev/null || echo "/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/qt6/plugins")
for plugin in platforms/libqxcb.so platforms/libqoffscreen.so imageformats/libqsvg.so \
  iconengines/libqsvgicon.so imageformats/libqgif.so imageformats/libqjpeg.so \
  imageformats/libqico.so printsupport/libcupsprintersupport.so; do
  package=$(dpkg -S "$plugins/$plugin" 2>/dev/null | cut -d: -f1) ||
    { fail "no installed package holds $plugin"; continue; }
  depends_on "$package" || fail "$plugin comes from $package, which is not in Depends"
  if ldd "$plugins/$plugin" | grep 'not found'; then fail "$plugin lacks libraries"; fi
done
"$repo/scripts/check-libraries.sh" "$qdz" libQt6Widgets libQt6PrintSupport \
  >/dev/null || fail "qdz needs widgets"
"$qdz" --help >/dev/null || fail "qdz --help fails"

# The extended description within lintian's 80 columns.
if dpkg-deb -f "$deb" Description | tail -n +2 | awk 'length > 80' | grep .; then
  fail "description lines longer than 80 characters"
fi

# Desktop entry and file type: a file manager hands a .qdz to quirlane, also
# one renamed, known by its SQLite header and the collection's stamp in it.
desktop=$root/usr/share/applications/$id.desktop
desktop-file-validate "$desktop" || fail "the desktop entry is not valid"
grep -qx 'Exec=quirlane %f' "$desktop" || fail "the desktop entry does not pass a file"
grep -qx 'MimeType=application/x-quirlane-collection;' "$desktop" ||
  fail "the desktop entry names no collection type"
mkdir -p "$work/xdg/mime/packages"
cp /usr/share/mime/packages/freedesktop.org.xml "$root/usr/share/mime/packages/quirlane.xml" \
  "$work/xdg/mime/packages/"
update-mime-database "$work/xdg/mime" >"$work/mime.log" 2>&1 ||
  { cat "$work/mime.log" >&2; fail "the file type does not register"; }
grep -q '^application/x-quirlane-collection:\*\.qdz$' "$work/xdg/mime/globs" ||
  fail "no *.qdz glob registered"
cp "$root/usr/share/quirlane/example/Example.qdz" "$work/renamed"
if command -v gio >/dev/null; then
  for file in "$root/usr/share/quirlane/example/Example.qdz" "$work/renamed"; do
    type=$(XDG_DATA_DIRS="$work/xdg" XDG_DATA_HOME="$work/none" \
      gio info -a standard::content-type "$file" | sed -n 's/^ *standard::content-type: //p')
    [ "$type" = application/x-quirlane-collection ] || fail "$(basename "$file") is of type $type"
  done
else
  fail "gio is missing (libglib2.0-bin)"
fi
grep -q '<icon name="application-x-quirlane-collection"/>' "$root/usr/share/mime/packages/quirlane.xml" ||
  fail "the file type names no icon"

# AppStream: valid with no note at all, its screenshots installed.
metainfo=$root/usr/share/metainfo/$id.metainfo.xml
appstreamcli validate --no-net --pedantic "$metainfo" >"$work/appstream.log" 2>&1 ||
  { cat "$work/appstream.log" >&2; fail "the AppStream description is not valid"; }
if grep -v 'Validation was successful' "$work/appstream.log" | grep .; then
  fail "the AppStream description has notes"
fi
while read -r shot; do
  [ -f "$root/usr/share/quirlane/screenshots/$shot" ] || fail "screenshot $shot is not installed"
done < <(grep -o '[^/]*\.png</image>' "$metainfo" | sed 's|</image>||')

# Manual pages: render without a warning (as lintian renders them), and name
# every command, option and report name of qdz.
for page in quirlane qdz; do
  MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z \
    "$root/usr/share/man/man1/$page.1.gz" >/dev/null 2>"$work/man.log" || fail "man $page fails"
  if [ -s "$work/man.log" ]; then cat "$work/man.log" >&2; fail "man $page warns"; fi
  zcat "$root/usr/share/man/man1/$page.1.gz" | sed 's/\\-/-/g; s/\\f[BIRP]//g' >"$work/$page.txt"
done
commands=$("$qdz" --help | sed -n 's/^  \([a-z][a-z-]*\) .*/\1/p' | sort -u)
options=$("$qdz" --help | grep -o -- '--[a-z][a-z-]*' | sort -u)
reports=$(QT_QPA_PLATFORM=offscreen "$qdz" report --list 2>/dev/null | awk '{ print $1 }')
if [ -z "$commands" ] || [ -z "$reports" ]; then
  fail "qdz --help or qdz report --list says nothing"
fi
for word in $commands $options $reports; do
  grep -qF -- "$word" "$work/qdz.txt" || fail "qdz.1 does not name $word"
done
# The examples stand in indented blocks, one command line each.
awk '/^\.RS/ { shown = 1 } /^\.RE/ { shown = 0 } shown && /^\.B qdz / { print }' \
  "$work/qdz.txt" >"$work/qdz-examples.txt"
for command in $commands; do
  grep -qE "^\.B qdz $command " "$work/qdz-examples.txt" || fail "qdz.1 has no example of $command"
done
for option in $options; do
  grep -qE -- "$option( |$)" "$work/qdz-examples.txt" || fail "qdz.1 has no example of $option"
done
for option in $(env -u DISPLAY "$quirlane" --help | grep -o -- '--[a-z][a-z-]*' | sort -u); do
  grep -qF -- "$option" "$work/quirlane.txt" || fail "quirlane.1 does not name $option"
done
for section in FILES 'EXIT STATUS'; do
  grep -qx ".SH \"*$section\"*" "$work/qdz.txt" || fail "qdz.1 has no $section"
  grep -qx ".SH \"*$section\"*" "$work/quirlane.txt" || fail "quirlane.1 has no $section"
done

# The completion, as bash-completion loads it, against the package's qdz.
if [ -f /usr/share/bash-completion/bash_completion ]; then
  mkdir "$work/files"
  touch "$work/files/a.qdz" "$work/files/b.csv" "$work/files/c.pdf"
  completion=$root/usr/share/bash-completion/completions/qdz
  complete_words() {
    (cd "$work/files" && PATH="$root/usr/bin:$PATH" QT_QPA_PLATFORM=offscreen bash -c '
      source /usr/share/bash-completion/bash_completion
      source "$0"
      COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); COMP_LINE="$*"; COMP_POINT=${#COMP_LINE}
      _qdz
      printf "%s\n" "${COMPREPLY[@]}" | sort | tr "\n" " "' "$completion" "$@")
  }
  expect() {
    local want=$1
    shift
    local got
    got=$(complete_words "$@")
    [ "$got" = "$want" ] || fail "completing \"$*\" gives \"$got\", not \"$want\""
  }
  expect '--help --version export export-sheet import import-sheet info report summary ' qdz ''
  expect "$(printf '%s\n' "$reports" --list | sort | tr '\n' ' ')" qdz report ''
  expect 'a.qdz ' qdz report short-title ''
  expect 'c.pdf ' qdz report short-title a.qdz ''
  expect '--fields --from --high --low --sort --to ' qdz report custom a.qdz c.pdf --
  expect '--from --skip --to ' qdz report labels-5160 a.qdz c.pdf --
  expect '--by --descending --from --sort --to ' qdz report summary a.qdz c.pdf --
  expect 'a.qdz ' qdz summary ''
  expect '--by --csv --descending --sort ' qdz summary a.qdz --
  expect 'publisher ' qdz summary a.qdz --by p
  expect 'b.csv ' qdz import ''
  expect 'a.qdz ' qdz import b.csv ''
  expect '--strict ' qdz import b.csv --
  expect 'b.csv ' qdz import-sheet ''
  expect 'a.qdz ' qdz import-sheet b.csv ''
  expect '--append --map ' qdz import-sheet b.csv a.qdz --
  expect 'a.qdz ' qdz export ''
  expect 'b.csv ' qdz export a.qdz ''
  expect 'a.qdz ' qdz export-sheet ''
  expect 'b.csv ' qdz export-sheet a.qdz ''
  expect '--bom --fields ' qdz export-sheet a.qdz b.csv --
else
  fail "bash-completion is missing"
fi

# lintian, every error and warning explained: none is accepted.
if command -v lintian >/dev/null; then
  lintian --no-tag-display-limit "$deb" 2>/dev/null >"$work/lintian.log" || true
  if grep -E '^(E|W): ' "$work/lintian.log"; then fail "lintian finds errors or warnings"; fi
else
  fail "lintian is missing"
fi

# The package on a minimal system.
if [ "${QUIRLANE_SKIP_ROOT:-0}" = 1 ]; then
  echo "check-package.sh: the minimal root is left out (QUIRLANE_SKIP_ROOT=1)"
elif [ "$(id -u)" -ne 0 ] || ! command -v mmdebstrap >/dev/null; then
  fail "the minimal root needs root and mmdebstrap (QUIRLANE_SKIP_ROOT=1 leaves it out)"
else
  mmdebstrap --variant=apt --mode=root --quiet \
    --customize-hook="copy-in $deb $repo/scripts/check-in-minimal-root.sh /tmp" \
    --customize-hook="chroot \"\$1\" apt-get install -y -qq --no-install-recommends /tmp/$(basename "$deb") >/dev/null" \
    --customize-hook="chroot \"\$1\" sh /tmp/check-in-minimal-root.sh $version" \
    bookworm /dev/null >"$work/root.log" 2>&1 ||
    { cat "$work/root.log" >&2; fail "the package does not start on a minimal system"; }
  grep '^check-in-minimal-root.sh' "$work/root.log" || true
fi

[ $failed -eq 0 ] || exit 1
echo "check-package.sh: $(basename "$deb") holds $(grep -vc '/$' <<<"$contents") files; Depends: $depends"
