#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Renews the README's pictures: the real program on the example collection,
# in a virtual X display, after its splash has closed (docs/screenshot.png),
# then the full report of the Reports menu in the print preview as
# thumbnails (docs/preview.png) and one page at 100% (docs/report-page.png),
# the address labels of the Labels menu in the preview (docs/labels.png) and
# the Collection Summary window (resources/help/summary.png), reached with the
# keyboard as a user would.
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$(pwd)
scripts/setup.sh
need=()
for p in xvfb xauth x11-apps imagemagick xdotool openbox; do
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

xvfb-run -a -s "-screen 0 1100x700x24" bash -c '
  set -e
  cd "$1"
  "$2/build/default/src/app/quirlane" &
  app=$!
  sleep 8
  xwd -root -silent > "$1/shot.xwd"
  # A window manager gives the keyboard to the window on top.
  openbox & wm=$!
  sleep 2
  main=$(xdotool search --onlyvisible --name "Quirlane" | head -1)
  xdotool windowactivate --sync "$main" 2>/dev/null || true
  # Reports > Collection Summary... (the last item), grouped by publisher.
  xdotool key alt+r; sleep 1
  xdotool key Up Return; sleep 3
  summary=$(xdotool search --name "Collection Summary" | head -1)
  xdotool windowsize "$summary" 620 560; sleep 1
  xdotool key alt+g; sleep 0.5; xdotool key Down; sleep 1
  xwd -id "$summary" -silent > "$1/summary.xwd"
  xdotool key Escape; sleep 1
  xdotool windowactivate --sync "$main" 2>/dev/null || true
  # Reports > Print Sorted by Comic - All Fields Included, Print.
  xdotool key alt+r; sleep 1
  xdotool key Up Up Up Up Return; sleep 2
  xdotool key Return; sleep 4
  preview=$(xdotool search --name "Report Preview" | head -1)
  xdotool windowsize "$preview" 1000 640; sleep 1
  xdotool key alt+a ctrl+a type 4; xdotool key Tab
  xdotool key alt+d ctrl+a type 2; xdotool key Tab; sleep 2
  xwd -id "$preview" -frame -silent > "$1/preview.xwd"
  # Zoom > 100 Percent.
  xdotool key alt+z; sleep 1; xdotool key 1; sleep 2
  xwd -id "$preview" -frame -silent > "$1/page.xwd"
  xdotool key alt+f; sleep 1; xdotool key x; sleep 1
  # Labels > Print Address Labels (the first item), Print.
  xdotool windowactivate --sync "$main" 2>/dev/null || true
  xdotool key alt+l; sleep 1
  xdotool key Return; sleep 2
  xdotool key Return; sleep 4
  labels=$(xdotool search --name "Report Preview" | head -1)
  xdotool windowsize "$labels" 1000 640; sleep 2
  xwd -id "$labels" -frame -silent > "$1/labels.xwd"
  xdotool key alt+f; sleep 1; xdotool key x; sleep 1
  kill $app $wm
' _ "$work" "$repo"
/usr/bin/convert "$work/shot.xwd" -trim +repage docs/screenshot.png
/usr/bin/convert "$work/preview.xwd" docs/preview.png
/usr/bin/convert "$work/page.xwd" docs/report-page.png
/usr/bin/convert "$work/labels.xwd" docs/labels.png
/usr/bin/convert "$work/summary.xwd" resources/help/summary.png
echo "Wrote docs/screenshot.png, docs/preview.png, docs/report-page.png, docs/labels.png" \
  "and resources/help/summary.png"
