#!/usr/bin/env bash
# Builds the calculator and its benchmarks (Release, in their own folder) and
# runs them all, under Xvfb with a session bus where a window is needed:
# start-up, memory and idle cost side by side with the bare Qt window and the
# other calculators found on PATH, at each scale; the instructions of the
# start-up, counted by callgrind; the first key after start against the
# second; key latency of the real window (offscreen); engine throughput. Ends
# with one markdown table of the figures, for the README.
#
# With `start-parts`, only the first frame of the calculator with each part
# of its way to it and without it (CALC_START_WITHOUT, window/start_path.h),
# side by side with the bare Qt window, at ratios 1 and 3 by default.
#
#   scripts/bench.sh [start-parts]
#                               CALC_BENCH_RUNS=N (default 30) start-up runs per scale
#                               CALC_BENCH_SCALES="1 1.1 1.25 1.5 1.75 2 2.5 3" (default) scale factors
#                               (pixel ratios) of the start-up runs
#                               CALC_BENCH_IDLE=S (default 10) idle seconds, at the first scale
#                               CALC_BENCH_DIR=folder (default build-bench)
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
scripts/install-deps.sh
build=${CALC_BENCH_DIR:-build-bench}
# (the medians of 15 starts moved by up to 8 % from one run to the next on a
# 2-core machine; 30 narrow that, though a ratio to the floor still moves by
# several % between runs: docs/figures.md)
runs=${CALC_BENCH_RUNS:-30}
default_scales="1 1.1 1.25 1.5 1.75 2 2.5 3"
[[ ${1:-} == start-parts ]] && default_scales="1 3"
scales=(${CALC_BENCH_SCALES:-$default_scales})
idle=${CALC_BENCH_IDLE:-10}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j2 --target calcolatrice startup_bench bare_qt_window first_key_bench key_latency_bench \
  engine_bench

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

# Less disturbed by other work on the machine where that is allowed.
prio=()
if [[ $(id -u) -eq 0 ]]; then prio=(nice -n -10); fi
# A private X server with a session bus, as on a desktop.
# (large enough for the calculator at a ratio of 3)
desktop=(dbus-run-session -- xvfb-run -a -s "-screen 0 1920x1200x24")
quiet() { "$@" 2> >(grep -v -e 'Failed to set fd limit' -e 'XDG_RUNTIME_DIR' >&2); }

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
if [[ ${1:-} == start-parts ]]; then
  calculator=$build/app/calcolatrice
  parts=(stored-pictures bands icon-after fonts-after display-picture)
  programs=("calcolatrice=$calculator" "qt-floor=$build/bench/bare_qt_window")
  for part in "${parts[@]}"; do programs+=("without-$part=CALC_START_WITHOUT=$part $calculator"); done
  for scale in "${scales[@]}"; do
    echo "== the first frame with and without each part, at scale $scale ($runs runs each, interleaved, Xvfb)"
    QT_SCALE_FACTOR=$scale quiet "${prio[@]}" "${desktop[@]}" \
      "$build/bench/startup_bench" --runs "$runs" --idle "$idle" "${programs[@]}"
  done
  exit 0
fi

startup=()
for scale in "${scales[@]}"; do
  echo "== start-up, memory, idle at scale $scale ($runs runs each, interleaved, Xvfb)"
  [[ $scale == "${scales[0]}" ]] && spell=$idle || spell=0
  QT_SCALE_FACTOR=$scale quiet "${prio[@]}" "${desktop[@]}" \
    "$build/bench/startup_bench" --runs "$runs" --idle "$spell" --tsv "$out/startup-$scale.tsv" "${programs[@]}"
  startup+=(--startup "$scale=$out/startup-$scale.tsv")
done

echo "== instructions to start (callgrind, Xvfb)"
quiet "${desktop[@]}" python3 bench/startup_instructions.py --tsv "$out/instructions.tsv" \
  "calcolatrice=$build/app/calcolatrice" "qt-floor=$build/bench/bare_qt_window"

echo "== the first key after start against the second (Xvfb)"
quiet "${prio[@]}" "${desktop[@]}" "$build/bench/first_key_bench" --runs 10 --tsv "$out/first-key.tsv"

echo "== key latency (offscreen)"
QT_QPA_PLATFORM=offscreen "${prio[@]}" "$build/bench/key_latency_bench" --tsv "$out/latency.tsv" 2>/dev/null

echo "== engine"
"${prio[@]}" "$build/bench/engine_bench" --benchmark_min_time=0.5 \
  --benchmark_out="$out/engine.json" --benchmark_out_format=json

echo
python3 bench/bench_table.py "${startup[@]}" --instructions "$out/instructions.tsv" \
  --first-key "$out/first-key.tsv" --latency "$out/latency.tsv" --engine "$out/engine.json" --idle "$idle"
