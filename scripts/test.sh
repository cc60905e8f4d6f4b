#!/usr/bin/env bash
# Installs what is missing, checks the formatting, builds with warnings as
# errors and runs every test headless; runs clang-tidy over the files changed
# since the main branch; builds the Debian package and checks it; then builds
# and tests again under AddressSanitizer and UBSan.
#
# QUIRLANE_TIDY=all checks every file, =0 none (default: the changed ones,
# against QUIRLANE_TIDY_BASE, default main). QUIRLANE_SKIP_ASAN=1 leaves out
# the sanitizer run.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh

export QT_QPA_PLATFORM=offscreen
jobs=$(nproc)

scripts/check-format.sh

cmake --preset ci >/dev/null
cmake --build --preset ci -j "$jobs"
ctest --preset ci -j "$jobs"

case "${QUIRLANE_TIDY:-changed}" in
  0) ;;
  all) scripts/check-tidy.sh build/ci ;;
  *) scripts/check-tidy.sh build/ci --changed "${QUIRLANE_TIDY_BASE:-main}" ;;
esac

scripts/check-package.sh build/ci

if [ "${QUIRLANE_SKIP_ASAN:-0}" != 1 ]; then
  cmake --preset asan >/dev/null
  cmake --build --preset asan -j "$jobs"
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --preset asan -j "$jobs"
fi
