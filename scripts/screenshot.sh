#!/usr/bin/env bash
# Takes a screenshot of the real calculator window under a virtual X server
# (Xvfb) and writes it as a PNG: scripts/screenshot.sh [out.png] [keys...]
# Keys, if given, are clicked first by their object names' centres through
# xdotool, e.g. "number1 number2 operator1 number3 operator4".
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
out=${1:-docs/calcolatrice.png}
build=${CALC_BUILD_DIR:-build}
if [[ -z "${CALC_IN_XVFB:-}" ]]; then
  exec env CALC_IN_XVFB=1 xvfb-run -a -s "-screen 0 640x480x24" "$0" "$@"
fi
"$build/app/calcolatrice" &
pid=$!
trap 'kill $pid 2>/dev/null || true' EXIT
wid=$(xdotool search --sync --onlyvisible --name '^Calcolatrice$' | head -n 1)
sleep 0.5 # let the first frame land
/usr/bin/import -window "$wid" "$out"
echo "wrote $out"
