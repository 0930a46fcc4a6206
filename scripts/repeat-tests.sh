#!/usr/bin/env bash
# Runs the window and desktop tests (ctest labels window and desktop) N times
# in a row in the ordinary build and N times in the sanitizer build, with one
# busy process beside them all along, and prints how many runs failed and
# which tests did. A test that fails now and then is a failing test: this is
# how one is found. Builds both trees first when needed.
#   scripts/repeat-tests.sh [N]        (N = 10)
#   CALC_BUSY=B scripts/repeat-tests.sh [N]   B busy processes instead of one
# The log of every failed run is kept as repeat-<tree>-<run>.log in its tree.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
runs=${1:-10}
scripts/install-deps.sh
source scripts/build-tree.sh env  # the sanitizer options
scripts/build-tree.sh ordinary build >/dev/null
scripts/build-tree.sh sanitized build-asan >/dev/null

# One core kept busy the whole time, as a user's machine is (or more).
busy=()
for ((b = 0; b < ${CALC_BUSY:-1}; b++)); do
  bash -c 'while :; do :; done' &
  busy+=($!)
done
trap 'kill "${busy[@]}" 2>/dev/null || true' EXIT

status=0
for tree in build build-asan; do
  failed_runs=0
  declare -A failures=()
  for ((run = 1; run <= runs; run++)); do
    log="$tree/repeat-run.log"
    if ctest --test-dir "$tree" -L 'window|desktop' --output-on-failure >"$log" 2>&1; then
      continue
    fi
    failed_runs=$((failed_runs + 1))
    cp "$log" "$tree/repeat-$tree-$run.log"
    while read -r name; do
      failures[$name]=$((${failures[$name]:-0} + 1))
    done < <(sed -n 's/^[[:space:]]*[0-9]* - \([^ ]*\) .*/\1/p' "$log")
  done
  echo "$tree: $runs runs of the window and desktop tests beside ${#busy[@]} busy processes, $failed_runs failed"
  for name in "${!failures[@]}"; do
    echo "  $name failed in ${failures[$name]} runs"
  done
  ((failed_runs == 0)) || status=1
  unset failures
done
exit $status
