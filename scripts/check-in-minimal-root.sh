#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs inside a minimal Debian root (check-package.sh makes one) in which the
# package was just installed with --no-install-recommends: the programs find
# every library; quirlane starts under a virtual display on its first start
# and opens a .qdz handed to it by the file type and the desktop entry; every
# Qt plugin it loaded comes from a package that the installation brought.
set -eu
fail() { echo "check-in-minimal-root.sh: $*" >&2; exit 1; }
export LANG=C.UTF-8 HOME=/root
unset QT_QPA_PLATFORM

dpkg-query -W -f '${Package}\n' | sort >/tmp/installed-with-quirlane
if ldd /usr/bin/quirlane /usr/bin/qdz | grep 'not found'; then fail "libraries missing"; fi
quirlane --version | grep -qx "quirlane $1" || fail "quirlane --version does not say $1"
qdz --version | grep -qx "qdz $1" || fail "qdz --version does not say $1"
example=/usr/share/quirlane/example/Example.qdz
qdz info "$example" >/dev/null || fail "qdz info fails"
qdz report short-title "$example" /tmp/titles.pdf >/dev/null || fail "qdz report fails"

# What a desktop brings: a display and the file type and desktop databases.
apt-get install -y -qq --no-install-recommends xvfb xauth x11-utils shared-mime-info \
  desktop-file-utils libglib2.0-bin >/tmp/desktop.log 2>&1 ||
  { cat /tmp/desktop.log >&2; fail "cannot install the display"; }
Xvfb :71 -screen 0 1280x1024x24 -nolisten tcp >/tmp/xvfb.log 2>&1 &
xvfb=$!
export DISPLAY=:71
sleep 1

plugins=/tmp/loaded-plugins
: >"$plugins"
# Waits for a quirlane window whose title ends in "(FILE)"; notes the Qt
# plugins the process has loaded, then ends it.
window_on() {
  pid=$1 file=$2 waited=0
  until xwininfo -root -tree 2>/dev/null | grep -qF "($file)\""; do
    kill -0 "$pid" 2>/dev/null || { cat /tmp/quirlane.log >&2; fail "quirlane ended before showing $file"; }
    waited=$((waited + 1))
    [ $waited -le 40 ] || { cat /tmp/quirlane.log >&2; fail "no window on $file"; }
    sleep 0.5
  done
  grep -o '/[^ ]*/qt6/plugins/[^ ]*\.so' "/proc/$pid/maps" | sort -u >>"$plugins"
  kill "$pid"
  wait "$pid" 2>/dev/null || true
}

quirlane >/tmp/quirlane.log 2>&1 &
window_on $! "$HOME/.local/share/Quirlane/Example.qdz"

cp "$example" /tmp/mine.qdz
cp "$example" /tmp/renamed
for file in /tmp/mine.qdz /tmp/renamed; do
  type=$(gio info -a standard::content-type "$file" | sed -n 's/^ *standard::content-type: //p')
  [ "$type" = application/x-quirlane-collection ] || fail "$file is of type $type"
done
gio mime application/x-quirlane-collection | grep -q 'Default application.*org.example.quirlane.desktop' ||
  fail "no default application for collection files"
gio open /tmp/mine.qdz >/tmp/gio.log 2>&1 || { cat /tmp/gio.log >&2; fail "gio open fails"; }
# gio returns before the program starts: up to 20 s on a busy machine.
pid= waited=0
while [ -z "$pid" ] && [ $waited -le 40 ]; do
  sleep 0.5
  waited=$((waited + 1))
  for process in /proc/[0-9]*; do
    if [ "$(cat "$process/comm" 2>/dev/null)" = quirlane ]; then pid=${process#/proc/}; fi
  done
done
[ -n "$pid" ] || fail "gio open started no quirlane"
window_on "$pid" /tmp/mine.qdz
kill "$xvfb"

sort -u "$plugins" -o "$plugins"
# Without the SVG plugins the program starts all the same, without icons.
for plugin in platforms/libqxcb.so imageformats/libqsvg.so iconengines/libqsvgicon.so; do
  grep -q "/$plugin\$" "$plugins" || fail "quirlane did not load $plugin"
done
while read -r plugin; do
  package=$(dpkg -S "$plugin" | cut -d: -f1)
  grep -qx "$package" /tmp/installed-with-quirlane ||
    fail "$plugin comes from $package, which the package does not bring"
done <"$plugins"
echo "check-in-minimal-root.sh: quirlane started and opened a .qdz; plugins loaded:" \
  "$(sed 's|.*/plugins/||' "$plugins" | tr '\n' ' ')"
