#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Times `qdz report` against LibreOffice converting a CSV of the same columns
# to PDF, in the same run, and counts the pages of both; then the reports
# through the main window (bench_reports): menu item to first preview page and
# resident memory with the pages in the preview.
#
#   bench/reports/compare.sh [BUILD_DIR]        (default build/default)
#
# LibreOffice is the anchor only: install it by hand to measure
# (apt-get install libreoffice-core libreoffice-calc); nothing else needs it.
# QUIRLANE_BENCH_RECORDS (100000), QUIRLANE_BENCH_DATA (BUILD_DIR/bench-data),
# QUIRLANE_GEN_COLLECTION and RUNS (2, the best run counts) change what is measured.
set -euo pipefail

repo=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$repo/build/default}" && pwd)
records=${QUIRLANE_BENCH_RECORDS:-100000}
data=${QUIRLANE_BENCH_DATA:-$build/bench-data}
generator=${QUIRLANE_GEN_COLLECTION:-$build/tools/gen-collection/gen-collection}
runs=${RUNS:-2}
qdz=$build/src/tools/qdz/qdz
bench=$build/bench/reports/bench_reports
for tool in "$qdz" "$bench" "$generator"; do
  [ -x "$tool" ] || { echo "compare.sh: build $tool first" >&2; exit 1; }
done

mkdir -p "$data"
csv=$data/collection-$records-seed7.csv
[ -s "$csv" ] || "$generator" --records "$records" --seed 7 -o "$csv"
work=$(mktemp -d "$data/reports.XXXXXX")
trap 'rm -rf "$work"' EXIT
"$qdz" import "$csv" "$work/c.qdz" >/dev/null

# The anchor's CSVs: the columns each report prints, in exchange-file order.
python3 - "$csv" "$work" <<'PY'
import csv, sys
rows = list(csv.reader(open(sys.argv[1], encoding="utf-8", newline="")))[1:]
columns = {
    "title-list": [0],
    "short-title": [0, 6],
    "full": [0, 6, 11, 5, 12, 14, 8, 10, 29, 18, 15, 16, 13, 17, 2, 9, 30, 28],
}
for name, picked in columns.items():
    with open(f"{sys.argv[2]}/{name}.csv", "w", encoding="utf-8", newline="") as out:
        writer = csv.writer(out)
        for row in rows:
            writer.writerow([row[i] for i in picked])
PY

pages() { python3 -c 'import re,sys; print(len(re.findall(rb"/Type\s*/Page[^s]", open(sys.argv[1],"rb").read())))' "$1"; }
best() {
  local best_time=""
  for _ in $(seq "$runs"); do
    local start end t
    start=$(date +%s.%N)
    "$@" >/dev/null 2>&1
    end=$(date +%s.%N)
    t=$(awk -v a="$start" -v b="$end" 'BEGIN { print b - a }')
    if [ -z "$best_time" ] || awk -v t="$t" -v b="$best_time" 'BEGIN { exit !(t < b) }'; then
      best_time=$t
    fi
  done
  printf '%.2f' "$best_time"
}

printf '%-12s %10s %8s %14s %9s %7s\n' report qdz pages libreoffice pages ratio
for report in title-list short-title full; do
  q=$(best "$qdz" report "$report" "$work/c.qdz" "$work/$report.pdf")
  qp=$(pages "$work/$report.pdf")
  if command -v libreoffice >/dev/null; then
    l=$(best libreoffice --headless --convert-to pdf --outdir "$work/lo" "$work/$report.csv")
    lp=$(pages "$work/lo/$report.pdf")
    ratio=$(awk -v a="$q" -v b="$l" 'BEGIN { printf "%.2f", a / b }')
  else
    l=- lp=- ratio=-
  fi
  printf '%-12s %9ss %8s %13ss %9s %7s\n' "$report" "$q" "$qp" "$l" "$lp" "$ratio"
done

echo
"$bench" "$work/c.qdz" PRINTTITLELIST JUSTTITLEREPORT TITLEREPORT
