#!/usr/bin/env bash
# Runs every benchmark of the release build, each figure several times, and prints one table
# (also written into docs/performance.md). Every bench program prints its figures as JSON rows
# ({"bench", "figure", "median", "unit", "runs", "baseline", "baselineMedian", "ratio", "goal",
# "met", "note"}, one a line); Google Benchmark binaries are turned into rows by gbench-rows.mjs.
# BENCH_RUNS (default 3) sets the repetitions; its output beside the rows goes to stderr.
set -euo pipefail
BUILD="$1"; shift
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export BENCH_RUNS="${BENCH_RUNS:-3}" # programs of their own read it too
RUNS="$BENCH_RUNS"
OUT="$(mktemp -d /tmp/tarvel-bench.XXXXXX)"
trap 'rm -rf "$OUT"' EXIT
ROWS="$OUT/rows"
: >"$ROWS"
command -v node >/dev/null || { echo "bench: node is needed for the table (./run setup)" >&2; exit 1; }

# Lines that are rows go to the table, the rest to the terminal.
collect() { awk -v rows="$ROWS" '/^\{"bench"/ { print >> rows; fflush(rows); next } { print > "/dev/stderr" }'; }

# A bench that fails is named and the others still run; the table keeps the rows it printed.
FAILED=()
bench_failed() { echo "bench: $1 failed" >&2; FAILED+=("$1"); }

export QT_QPA_PLATFORM=offscreen
for b in "$BUILD"/bench/bench-*; do
  [ -f "$b" ] && [ -x "$b" ] || continue
  area="${b##*/bench-}"
  echo "== bench-$area (at ${SECONDS} s)" >&2
  if grep -qa RunSpecifiedBenchmarks "$b"; then
    { "$b" --benchmark_repetitions="$RUNS" --benchmark_out="$OUT/$area.json" --benchmark_out_format=json "$@" >&2 &&
      node "$ROOT/scripts/gbench-rows.mjs" "$area" "$OUT/$area.json" >>"$ROWS"; } || bench_failed "bench-$area"
  else
    "$b" | collect || bench_failed "bench-$area" # a program of its own, printing its rows
  fi
done
echo "== start-up of the headless app (at ${SECONDS} s)" >&2
node "$ROOT/bench/startup/startup.mjs" "$BUILD" "$RUNS" | collect || bench_failed startup
# The pages' first screen in Chromium (needs the page tests' npm packages from ./run setup).
if [ -d "$ROOT/tests/pages/node_modules" ]; then
  echo "== first screen of the pages (at ${SECONDS} s)" >&2
  node "$ROOT/bench/pages/first-screen.mjs" | collect || bench_failed pages
fi
echo "== all done in ${SECONDS} s" >&2
echo
node "$ROOT/scripts/bench-table.mjs" "$ROWS" "$ROOT/docs/performance.md" "$(git -C "$ROOT" rev-parse --short HEAD)"
[ ${#FAILED[@]} -eq 0 ] || { echo "bench: failed: ${FAILED[*]}" >&2; exit 1; }
