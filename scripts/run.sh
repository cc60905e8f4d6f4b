#!/usr/bin/env bash
# Installs what is missing, builds, and starts Quirlane in a folder of the
# user's own, seeded with the example collection on first use, so the
# checkout is never written to.
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$(pwd)
scripts/setup.sh

cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)"

home="${XDG_DATA_HOME:-$HOME/.local/share}/Quirlane"
mkdir -p "$home"
if [ ! -e "$home/Example.qdz" ] && [ -e build/default/example/Example.qdz ]; then
  cp -r build/default/example/. "$home/"
fi
cd "$home"
exec "$repo/build/default/src/app/quirlane" "$@"
