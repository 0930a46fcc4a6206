#!/usr/bin/env bash
# Builds the calculator and its benchmarks (Release, in their own folder) and
# runs them all: start-up, memory and idle cost side by side with the bare Qt
# window and the other calculators found on PATH (under Xvfb, with a session
# bus), key latency of the real window (offscreen), engine throughput. Ends
# with one markdown table of the figures, for the README.
#
#   scripts/bench.sh            CALC_BENCH_RUNS=N (default 20) start-up runs
#                               CALC_BENCH_IDLE=S (default 10) idle seconds
#                               CALC_BENCH_DIR=folder (default build-bench)
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
scripts/install-deps.sh
build=${CALC_BENCH_DIR:-build-bench}
runs=${CALC_BENCH_RUNS:-20}
idle=${CALC_BENCH_IDLE:-10}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target calcolatrice startup_bench bare_qt_window key_latency_bench engine_bench

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

# Less disturbed by other work on the machine where that is allowed.
prio=()
if [[ $(id -u) -eq 0 ]]; then prio=(nice -n -10); fi

# The calculator first (the reference), the toolkit's floor second, then
# every other calculator: those not installed are left out.
programs=(
  "calcolatrice=$build/app/calcolatrice"
  "qt-floor=$build/bench/bare_qt_window"
  "xcalc=xcalc"
  "galculator=galculator"
  "kcalc=kcalc"
  "speedcrunch=speedcrunch"
  "gnome-calculator=gnome-calculator"
)
echo "== start-up, memory, idle ($runs runs each, Xvfb)"
"${prio[@]}" dbus-run-session -- xvfb-run -a -s "-screen 0 1280x1024x24" \
  "$build/bench/startup_bench" --runs "$runs" --idle "$idle" --tsv "$out/startup.tsv" "${programs[@]}" \
  2> >(grep -v -e 'Failed to set fd limit' >&2)

echo "== key latency (offscreen)"
QT_QPA_PLATFORM=offscreen "${prio[@]}" "$build/bench/key_latency_bench" --tsv "$out/latency.tsv" 2>/dev/null

echo "== engine"
"${prio[@]}" "$build/bench/engine_bench" --benchmark_min_time=0.5 \
  --benchmark_out="$out/engine.json" --benchmark_out_format=json

echo
python3 bench/bench_table.py "$out/startup.tsv" "$out/latency.tsv" "$out/engine.json" "$idle"
