#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds, and starts Quirlane from the home folder;
# the program keeps its own copy of the example collection in the user's
# data folder, so the checkout is never written to.
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$(pwd)
scripts/setup.sh

cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)"

# As from the desktop menu: the first start copies the example into the
# user's data folder and opens it there.
cd "$HOME"
exec "$repo/build/default/src/app/quirlane" "$@"
