#!/usr/bin/env bash
# Renews docs/screenshot.png: the real program on the example collection,
# in a virtual X display, after its splash has closed; and docs/labels.png:
# the address labels of the same collection in the print preview.
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$(pwd)
scripts/setup.sh
need=()
for p in xvfb xauth x11-apps imagemagick xdotool; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || need+=("$p")
done
if [ ${#need[@]} -gt 0 ]; then
  if [ "$(id -u)" -eq 0 ]; then sudo=(); else sudo=(sudo); fi
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq "${need[@]}"
fi

cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r build/default/example/. "$work/"
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config"
mkdir -p "$HOME"

xvfb-run -a -s "-screen 0 1100x640x24" bash -c '
  cd "$1"
  "$2/build/default/src/app/quirlane" &
  app=$!
  sleep 8
  xwd -root -silent > "$1/shot.xwd"
  # Labels > Print Address Labels, Print in the page choice, then the preview.
  # There is no window manager: each window is given the keyboard by hand.
  press() { xdotool windowfocus --sync "$(xdotool search --name "$1" | head -1)"; xdotool key "$2"; }
  press "^.Quirlane" alt+l; sleep 1; xdotool key Return; sleep 2
  press "Choose Pages to Print" Return; sleep 4
  preview=$(xdotool search --name "Report Preview" | head -1)
  xwd -id "$preview" -silent > "$1/labels.xwd"
  kill $app
' _ "$work" "$repo"
/usr/bin/convert "$work/shot.xwd" -trim +repage docs/screenshot.png
/usr/bin/convert "$work/labels.xwd" docs/labels.png
echo "Wrote docs/screenshot.png and docs/labels.png"
