#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs clang-tidy with the committed .clang-tidy over the project's C++ files
# of a configured build (its compile_commands.json), in parallel; any finding
# fails the check. Run it after a build: the sources include files that moc
# makes.
#
#   scripts/check-tidy.sh [BUILD_DIR] [FILE...]   (default build/ci, every file)
#   scripts/check-tidy.sh BUILD_DIR --changed BASE
#
# --changed checks the files changed since the branch left BASE (a changed
# header by the source file of its name), committed or not; on BASE itself,
# the files of the last commit.
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$(pwd)
build=${1:-build/ci}
[ $# -gt 0 ] && shift
command -v clang-tidy >/dev/null || { echo "check-tidy.sh: clang-tidy is missing" >&2; exit 1; }
[ -f "$build/compile_commands.json" ] ||
  { echo "check-tidy.sh: configure $build first (cmake --preset ci)" >&2; exit 1; }

log=$(mktemp -d)
trap 'rm -rf "$log"' EXIT

# clang-tidy reads the compile database without the build's precompiled
# headers, which are the compiler's own and which clang cannot read (so a
# source that does not include what it uses fails here), and with one entry
# a file: it checks a file once for each entry.
mkdir "$log/db"
python3 - "$build/compile_commands.json" "$log/db/compile_commands.json" <<'PY'
import json, re, sys
pch = re.compile(r" -Winvalid-pch| -include \S*cmake_pch\.hxx"
                 r"| -Xclang -include-pch -Xclang \S+| -Xclang -include -Xclang \S*cmake_pch\.hxx")
entries = {}
for entry in json.load(open(sys.argv[1])):
    entry["command"] = pch.sub("", entry["command"])
    entries.setdefault(entry["file"], entry)
json.dump(list(entries.values()), open(sys.argv[2], "w"), indent=1)
PY

# The translation units of the compile database that are ours, not generated.
units() {
  python3 - "$build/compile_commands.json" "$repo" <<'PY'
import json, os, sys
repo = sys.argv[2] + "/"
build = os.path.realpath(os.path.dirname(sys.argv[1])) + "/"
for entry in json.load(open(sys.argv[1])):
    path = os.path.realpath(os.path.join(entry["directory"], entry["file"]))
    if path.startswith(repo) and not path.startswith(build):
        print(path[len(repo):])
PY
}

if [ "${1:-}" = --changed ]; then
  base=${2:?--changed needs a base commit}
  changed=()
  if git rev-parse --verify -q "$base" >/dev/null; then
    mapfile -t changed < <({ git diff --name-only "$base"...HEAD; git diff --name-only HEAD; } | sort -u)
  fi
  if [ ${#changed[@]} -eq 0 ] && git rev-parse --verify -q HEAD~1 >/dev/null; then
    mapfile -t changed < <(git diff --name-only HEAD~1 HEAD)
  fi
  stems=$(printf '%s\n' "${changed[@]}" | grep -E '\.(cpp|h)$' | sed -E 's/\.(cpp|h)$//' || true)
  mapfile -t files < <(units | sort -u | grep -Fx -f <(sed 's/$/.cpp/' <<<"$stems") || true)
  if [ ${#files[@]} -eq 0 ]; then
    echo "check-tidy.sh: no changed source files"
    exit 0
  fi
elif [ $# -gt 0 ]; then
  files=("$@")
else
  mapfile -t files < <(units | sort -u)
fi

# Every header of the project's own folders, and no other: anchored at the
# repository's root (as the shell and as the file system name it), which the
# pattern of .clang-tidy cannot name, so that a clone under a folder called
# src checks exactly what any other clone does.
anchor() { printf '%s' "$1" | sed 's/[][\\.^$*+?(){}|]/\\&/g'; }
header_filter="^($(anchor "$repo")|$(anchor "$(pwd -P)"))/(src|tests|bench|fuzz|tools)/"

# The largest files first, so that the run does not end on one long file
# while the other cores wait.
mapfile -t files < <(for file in "${files[@]}"; do printf '%s\t%s\n' "$(stat -c %s "$file")" "$file"; done |
  sort -rn | cut -f2-)
printf '%s\0' "${files[@]}" |
  xargs -0 -P "$(nproc)" -n 1 sh -c '
    out="$2/$(echo "$4" | tr / _).log"
    clang-tidy -p "$1" --quiet --warnings-as-errors="*" --header-filter="$3" "$4" >"$out" 2>&1 ||
      echo "$4" >>"$2/failed"
  ' _ "$log/db" "$log" "$header_filter"

if [ ! -s "$log/failed" ]; then
  echo "check-tidy.sh: no findings in ${#files[@]} files"
  exit 0
fi
# The findings, each once (a header's finding repeats for every file that
# includes it, under every spelling of its path).
cat "$log"/*.log | grep -E '^/.*: (warning|error): ' | sed -E ':a; s#/[^/]+/\.\./#/#; ta' | sort -u >&2
echo "check-tidy.sh: findings in $(sort -u "$log/failed" | wc -l) of ${#files[@]} files" >&2
exit 1
