#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Times `qdz export` against the sqlite3 shell's `-csv` select of the same
# records, runs alternating, and prints each run, the best and the median of
# both and their ratios.
#
#   bench/export_ratio.sh BUILD_DIR COLLECTION.qdz EXCHANGE.csv
#
# The shell's table is made once by `.import` of EXCHANGE.csv (the file the
# collection was imported from), beside the outputs in QUIRLANE_BENCH_DATA
# (default: the collection's folder). RUNS (5) sets the runs of each; PIN
# (say "taskset -c 0,1") is put before both commands.
set -euo pipefail

build=$(cd "$1" && pwd)
collection=$2
exchange=$3
runs=${RUNS:-5}
pin=${PIN:-}
qdz=$build/src/tools/qdz/qdz
data=${QUIRLANE_BENCH_DATA:-$(dirname "$collection")}

[ -x "$qdz" ] || { echo "export_ratio.sh: build $qdz first" >&2; exit 1; }
command -v sqlite3 >/dev/null || { echo "export_ratio.sh: the sqlite3 shell is missing" >&2; exit 1; }

shell_db=$data/shell-$(basename "$exchange" .csv).db
if [ ! -s "$shell_db" ]; then
  columns=$(sqlite3 -readonly "$collection" \
    "SELECT group_concat(name, ', ') FROM pragma_table_info('records') WHERE name <> 'pos'")
  { echo "CREATE TABLE records($columns);"; echo ".mode csv"; echo ".import '$exchange' records"; } |
    sqlite3 "$shell_db"
fi
out=$data/export-ratio-qdz.csv
shell_out=$data/export-ratio-shell.csv
trap 'rm -f "$out" "$shell_out"' EXIT

# Wall seconds of one command.
timed() {
  local start end
  start=$(date +%s.%N)
  "$@" >/dev/null
  end=$(date +%s.%N)
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f", b - a }'
}

qdz_times=()
shell_times=()
for run in $(seq "$runs"); do
  rm -f "$out" "$shell_out"
  q=$(timed $pin "$qdz" export "$collection" "$out")
  s=$(timed $pin sh -c "sqlite3 -csv '$shell_db' 'SELECT * FROM records' > '$shell_out'")
  qdz_times+=("$q")
  shell_times+=("$s")
  echo "run $run: qdz $q s, shell $s s, ratio $(awk -v a="$q" -v b="$s" 'BEGIN { printf "%.2f", a / b }')"
done

stats() { printf '%s\n' "$@" | sort -n | awk '{ t[NR] = $1 } END { printf "%s %s", t[1], t[int((NR + 1) / 2)] }'; }
read -r q_best q_median <<<"$(stats "${qdz_times[@]}")"
read -r s_best s_median <<<"$(stats "${shell_times[@]}")"
echo "qdz best $q_best s, median $q_median s; shell best $s_best s, median $s_median s"
awk -v a="$q_best" -v b="$s_best" -v c="$q_median" -v d="$s_median" \
  'BEGIN { printf "ratio of the best %.2f, of the medians %.2f\n", a / b, c / d }'
