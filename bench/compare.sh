#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Times qdz import and export and the purge at open against the sqlite3 shell
# doing the same work on the same generated collection, and prints a table.
#
#   bench/compare.sh [BUILD_DIR]        (default build/default)
#
# QUIRLANE_BENCH_RECORDS (100000), QUIRLANE_BENCH_DATA (BUILD_DIR/bench-data),
# QUIRLANE_GEN_COLLECTION (BUILD_DIR/tools/gen-collection/gen-collection) and RUNS (3, the
# best run counts) change what is measured.
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$repo/build/default}" && pwd)
records=${QUIRLANE_BENCH_RECORDS:-100000}
data=${QUIRLANE_BENCH_DATA:-$build/bench-data}
generator=${QUIRLANE_GEN_COLLECTION:-$build/tools/gen-collection/gen-collection}
runs=${RUNS:-3}
qdz=$build/src/tools/qdz/qdz
bench=$build/bench/exchange/bench_exchange

for tool in "$qdz" "$bench" "$generator"; do
  [ -x "$tool" ] || { echo "compare.sh: build $tool first" >&2; exit 1; }
done
command -v sqlite3 >/dev/null || { echo "compare.sh: the sqlite3 shell is missing" >&2; exit 1; }

mkdir -p "$data"
csv=$data/collection-$records-seed7.csv
if [ ! -s "$csv" ]; then
  echo "Generating $records records into $csv" >&2
  "$generator" --records "$records" --seed 7 -o "$csv"
fi
work=$(mktemp -d "$data/compare.XXXXXX")
trap 'rm -rf "$work"' EXIT

# Best wall time of $runs runs, in seconds; `prepare` runs untimed before each.
best() {
  local prepare=$1; shift
  local best_time=""
  for _ in $(seq "$runs"); do
    eval "$prepare"
    local start end t
    start=$(date +%s.%N)
    "$@" >/dev/null 2>&1
    end=$(date +%s.%N)
    t=$(awk -v a="$start" -v b="$end" 'BEGIN { print b - a }')
    if [ -z "$best_time" ] || awk -v t="$t" -v b="$best_time" 'BEGIN { exit !(t < b) }'; then
      best_time=$t
    fi
  done
  printf '%.3f' "$best_time"
}

# The shell's side: a 31-column table and the same indexes as the collection file.
"$qdz" import "$csv" "$work/ref.qdz" >/dev/null 2>&1
columns=$(sqlite3 "$work/ref.qdz" "SELECT group_concat(name, ', ') FROM pragma_table_info('records') WHERE name <> 'pos'")
sqlite3 "$work/ref.qdz" "SELECT sql || ';' FROM sqlite_schema WHERE type = 'index' AND sql IS NOT NULL" > "$work/keys.sql"
shell_import() {
  { echo "CREATE TABLE records($columns);"; echo ".mode csv"; echo ".import '$csv' records"; cat "$work/keys.sql"; } |
    sqlite3 "$work/shell.db"
}

qdz_import=$(best 'rm -f "$work/out.qdz"' "$qdz" import "$csv" "$work/out.qdz")
sh_import=$(best 'rm -f "$work/shell.db"' shell_import)
qdz_export=$(best 'rm -f "$work/out.csv"' "$qdz" export "$work/out.qdz" "$work/out.csv")
sh_export=$(best 'rm -f "$work/shell.csv"' sh -c "sqlite3 -csv '$work/shell.db' 'SELECT * FROM records' > '$work/shell.csv'")
sh_load=$(best 'cp "$work/ref.qdz" "$work/load.qdz"' sqlite3 "$work/load.qdz" "SELECT pos, titlekey, artistkey, category, artist FROM records")

# The purge at open and the loaded list run in-process, in the benchmark program.
purge_json=$(QUIRLANE_BENCH_DATA=$data QUIRLANE_BENCH_RECORDS=$records QUIRLANE_GEN_COLLECTION=$generator \
  "$bench" --benchmark_filter='BM_PurgeAndLoad' --benchmark_format=json 2>/dev/null)
purge_ms=$(echo "$purge_json" | python3 -c 'import json,sys; b=json.load(sys.stdin)["benchmarks"][0]; print("%.3f" % (b["real_time"]/1000))')
list_mb=$(echo "$purge_json" | python3 -c 'import json,sys; b=json.load(sys.stdin)["benchmarks"][0]; print("%.1f" % b["list_MB"])')

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
printf '%-32s %10s %14s %7s   %s\n' "$records records" "quirlane" "sqlite3 shell" "ratio" "target"
printf '%-32s %9ss %13ss %7s   %s\n' "import (keys built)" "$qdz_import" "$sh_import" "$(ratio "$qdz_import" "$sh_import")" "<= 1, aim 0.5"
printf '%-32s %9ss %13ss %7s   %s\n' "export" "$qdz_export" "$sh_export" "$(ratio "$qdz_export" "$sh_export")" "<= 1, aim 0.5"
printf '%-32s %9ss %13ss %7s   %s\n' "purge + load the entry list" "$purge_ms" "$sh_load" "$(ratio "$purge_ms" "$sh_load")" "<= 3"
printf '%-32s %9sMB %13s %7s   %s\n' "memory of the loaded list" "$list_mb" "" "" "< 60 MB"
