#!/usr/bin/env bash
# Installs what is missing, builds the calculator and starts it on the
# current display.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
scripts/install-deps.sh
build=${CALC_BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target calcolatrice
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  echo "There is no display to open the calculator on (neither DISPLAY nor WAYLAND_DISPLAY is set)." >&2
  echo "Run it on a desktop session, or under a virtual X server: xvfb-run -a scripts/run.sh" >&2
  exit 1
fi
exec "$build/app/calcolatrice"
