#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, checks the formatting, builds with warnings as
# errors and runs every test headless; runs clang-tidy over the files changed
# since the main branch (in CI, over every file); builds the Debian package
# and checks it; then builds and tests again under AddressSanitizer and UBSan,
# and the threaded test programs under ThreadSanitizer; fuzzes the file
# readers, a report run and the picture loader for a bounded time when clang
# is there.
#
# QUIRLANE_TIDY=all checks every file, =0 none (default: all when CI=true, as
# CI services set it; else the changed ones, against QUIRLANE_TIDY_BASE,
# default main). QUIRLANE_SKIP_ASAN=1 leaves out the sanitizer run,
# QUIRLANE_SKIP_TSAN=1 the ThreadSanitizer run of the threaded test programs,
# QUIRLANE_SKIP_FUZZ=1 the fuzzing.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh

export QT_QPA_PLATFORM=offscreen
jobs=$(nproc)
# Test programs wait on windows, timers and the disk: two more than there
# are cores keep the cores busy (on two cores, a quarter less time).
test_jobs=$((jobs + 2))
# Each step says when it starts, so that a slow run shows where it went.
step() { printf '== %s (at %d:%02d)\n' "$1" $((SECONDS / 60)) $((SECONDS % 60)); }

step formatting
scripts/check-format.sh

step build
cmake --preset ci >/dev/null
cmake --build --preset ci -j "$jobs"
step tests
ctest --preset ci -j "$test_jobs"

tidy_default=changed
if [ "${CI:-}" = true ]; then tidy_default=all; fi
step clang-tidy
case "${QUIRLANE_TIDY:-$tidy_default}" in
  0) ;;
  all) scripts/check-tidy.sh build/ci ;;
  *) scripts/check-tidy.sh build/ci --changed "${QUIRLANE_TIDY_BASE:-main}" ;;
esac

# The package check waits mostly on the mirror and on single processes: it
# runs beside the sanitizer build, its report shown when that is done.
step "package (beside the sanitizer build)"
scripts/check-package.sh build/ci >build/check-package.log 2>&1 &
package=$!
trap 'kill "$package" 2>/dev/null || true' EXIT
package_report() {
  [ -n "$package" ] || return 0
  step "package report"
  wait "$package" || { cat build/check-package.log >&2; exit 1; }
  cat build/check-package.log
  package=
}

if [ "${QUIRLANE_SKIP_ASAN:-0}" != 1 ]; then
  step "AddressSanitizer and UBSan build"
  cmake --preset asan >/dev/null
  cmake --build --preset asan -j "$jobs"
  package_report
  step "AddressSanitizer and UBSan tests"
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --preset asan -j "$test_jobs"
fi

package_report

# The programs whose code runs threads, again under ThreadSanitizer; Qt's
# own threads are left out by tests/tsan.supp.
if [ "${QUIRLANE_SKIP_TSAN:-0}" != 1 ]; then
  threaded=(test_runtime test_collection test_find test_store_faults test_window_faults test_app
    test_reader_faults test_histwin test_summary_window test_reportengine
    test_exchange)
  step "ThreadSanitizer build"
  cmake --preset tsan >/dev/null
  cmake --build --preset tsan -j "$jobs" --target "${threaded[@]}"
  step "ThreadSanitizer tests"
  TSAN_OPTIONS="halt_on_error=1 die_after_fork=0 suppressions=$PWD/tests/tsan.supp" \
    ctest --preset tsan -j "$test_jobs" -R "^($(IFS='|'; echo "${threaded[*]}"))\$"
fi

# Fuzzing, when Debian's clang is there: each target runs for a bounded time
# from the committed corpus (new inputs go to the build folder), as many at
# once as there are cores; a crash input is kept under fuzz/crashes/, for the
# replay test, and fails the run.
fuzz_one() {
  local target=$1 work="build/fuzz/corpus-run/$1"
  mkdir -p "$work" "fuzz/crashes/$target"
  ASAN_OPTIONS=detect_leaks=0 "build/fuzz/fuzz/fuzz_$target" \
    -max_total_time="${QUIRLANE_FUZZ_SECONDS:-50}" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="fuzz/crashes/$target/" \
    "$work" "fuzz/corpus/$target" >"build/fuzz/$target.log" 2>&1 ||
    { echo "Fuzzing $target failed:"; tail -40 "build/fuzz/$target.log"; return 1; }
  echo "Fuzzed $target: $(grep -E '^(Done|stat::number_of_executed_units)' "build/fuzz/$target.log" | tr -s '\n ' ' ')"
}
if command -v clang++ >/dev/null && [ "${QUIRLANE_SKIP_FUZZ:-0}" != 1 ]; then
  step "fuzzing build"
  cmake --preset fuzz >/dev/null
  cmake --build --preset fuzz -j "$jobs" --target fuzz_exchange_reader fuzz_collection_open \
    fuzz_report_run fuzz_picture_loader
  step "fuzzing, ${QUIRLANE_FUZZ_SECONDS:-50} s a target"
  export -f fuzz_one
  printf '%s\n' exchange_reader collection_open report_run picture_loader |
    xargs -P "$jobs" -I{} bash -c 'fuzz_one "$1"' _ {}
fi
step done
