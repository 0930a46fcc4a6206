#!/usr/bin/env bash
# Installs what is missing, builds everything with warnings as errors, and
# runs the whole test suite.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
scripts/install-deps.sh
build=${CALC_BUILD_DIR:-build}
scripts/build-tree.sh ordinary "$build"
ctest --test-dir "$build" --output-on-failure
# The same suite under AddressSanitizer and UndefinedBehaviorSanitizer, then a
# bounded fuzzing run of the engine.
scripts/sanitize-and-fuzz.sh
