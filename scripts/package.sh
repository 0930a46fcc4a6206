#!/usr/bin/env bash
# Builds the Debian package of the calculator: installs what is missing,
# configures a Release build in a folder of its own (build-package, or
# CALC_PACKAGE_DIR), builds it, runs CPack and prints the package's path
# (only that goes to standard output).
# Install it with: apt-get install ./build-package/calcolatrice_*.deb
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
scripts/install-deps.sh >&2
build=${CALC_PACKAGE_DIR:-build-package}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DBUILD_TESTING=OFF -DCALC_BENCHMARKS=OFF >/dev/null
cmake --build "$build" >&2
rm -f "$build"/calcolatrice_*.deb
# The same sources make the same package, to the bit: the files' times are
# the last commit's (unless the packager gives a time of their own).
if [[ -z ${SOURCE_DATE_EPOCH:-} ]]; then
  SOURCE_DATE_EPOCH=$(git log -1 --format=%ct 2>/dev/null || stat -c %Y CMakeLists.txt)
fi
export SOURCE_DATE_EPOCH
(cd "$build" && cpack -G DEB) >&2
debs=("$build"/calcolatrice_*.deb)
if [[ ${#debs[@]} -ne 1 || ! -f ${debs[0]} ]]; then
  echo "CPack made no single package in $build" >&2
  exit 1
fi
realpath "${debs[0]}"
