#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Checks the C++ sources against the committed .clang-format and lists every
# file that differs; fails when one does.
#
#   scripts/check-format.sh          check the whole tree
#   scripts/check-format.sh --fix    format the files that differ
set -euo pipefail
cd "$(dirname "$0")/.."

fix=0
[ "${1:-}" = --fix ] && fix=1
command -v clang-format >/dev/null || { echo "check-format.sh: clang-format is missing" >&2; exit 1; }

folders=(src tests bench fuzz tools resources/tools)
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t files < <(git ls-files -- "${folders[@]/%//*.cpp}" "${folders[@]/%//*.h}")
else
  mapfile -t files < <(find "${folders[@]}" \( -name '*.cpp' -o -name '*.h' \) -type f | sort)
fi

# One clang-format per file, in parallel; a file that differs prints its name.
mapfile -t differ < <(printf '%s\0' "${files[@]}" |
  xargs -0 -P "$(nproc)" -n 1 sh -c 'clang-format --dry-run --Werror "$1" >/dev/null 2>&1 || echo "$1"' _ |
  sort)

if [ ${#differ[@]} -eq 0 ]; then
  echo "check-format.sh: ${#files[@]} files follow .clang-format"
  exit 0
fi
if [ $fix -eq 1 ]; then
  clang-format -i "${differ[@]}"
  echo "check-format.sh: formatted ${#differ[@]} files"
  exit 0
fi
echo "check-format.sh: ${#differ[@]} of ${#files[@]} files differ from .clang-format" \
     "(scripts/check-format.sh --fix formats them):" >&2
printf '  %s\n' "${differ[@]}" >&2
exit 1
