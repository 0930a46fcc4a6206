#!/usr/bin/env bash
# The robustness run, in two build folders of its own:
#  1. the whole test suite built with AddressSanitizer and UBSan
#     (CALC_SANITIZE=ON) in build-asan, run by ctest;
#  2. the keypad fuzzer (clang, libFuzzer + ASan + UBSan) in build-fuzz, run
#     for CALC_FUZZ_SECONDS (60) from a scratch copy of fuzz/corpus, so the
#     repository is left as it is.
# Prints the figures: tests run, inputs and keys the fuzzer ran, and how many
# broke a rule. Exits non-zero when a test fails, a sanitizer reports or a
# rule breaks; the failing input is kept under build-fuzz/artifacts/.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
scripts/install-deps.sh

asan_build=${CALC_ASAN_BUILD_DIR:-build-asan}
fuzz_build=${CALC_FUZZ_BUILD_DIR:-build-fuzz}
fuzz_seconds=${CALC_FUZZ_SECONDS:-60}
source scripts/build-tree.sh env  # the sanitizer options

echo "== 1. test suite under AddressSanitizer + UBSan ($asan_build)"
scripts/build-tree.sh sanitized "$asan_build"
tests_status=0
ctest --test-dir "$asan_build" --output-on-failure >"$asan_build/ctest.log" 2>&1 || tests_status=$?
grep -h '^\[ property \]' "$asan_build/Testing/Temporary/LastTest.log" || true
grep -E '^(The following tests FAILED|[[:space:]]+[0-9]+ - )' "$asan_build/ctest.log" || true
grep -E 'tests passed' "$asan_build/ctest.log" || echo "ctest gave no summary (exit $tests_status)"
echo "(full output: $asan_build/ctest.log)"

echo "== 2. keypad fuzzer, ${fuzz_seconds} s ($fuzz_build)"
cmake -S . -B "$fuzz_build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DCALC_WERROR=ON -DCALC_FUZZ=ON -DCALC_WINDOW=OFF -DCALC_BENCHMARKS=OFF -DBUILD_TESTING=OFF >/dev/null
cmake --build "$fuzz_build" --target keypad_fuzzer
work="$fuzz_build/corpus-work"
artifacts="$fuzz_build/artifacts"
log="$fuzz_build/fuzz.log"
rm -rf "$work" "$artifacts"
mkdir -p "$work" "$artifacts"
cp fuzz/corpus/* "$work/"
seeds=$(find "$work" -type f | wc -l)

status=0
"$fuzz_build/fuzz/keypad_fuzzer" -max_total_time="$fuzz_seconds" -print_final_stats=1 \
  -dict=fuzz/keys.dict -artifact_prefix="$artifacts/" "$work" >"$log" 2>&1 || status=$?

runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
totals=$(grep '^keypad_fuzzer: .* keys pressed' "$log" || true)
broken=$(grep -c 'BROKEN RULE' "$log" || true)
crashes=$(find "$artifacts" -type f | wc -l)
echo "fuzzer: ${runs:-?} inputs run (${rate:-?}/s), corpus $seeds seeds -> $(find "$work" -type f | wc -l) files"
echo "${totals:-keypad_fuzzer: stopped early, no totals}"
echo "fuzzer: $broken broke a rule, $crashes failing input(s) kept in $artifacts (log: $log)"
if ((status != 0)); then
  echo "FUZZER FAILED (exit $status):" >&2
  grep -A8 -E 'BROKEN RULE|ERROR: (Address|Leak)Sanitizer|runtime error:|deadly signal|timeout' "$log" | head -n 40 >&2
  echo "reproduce with: $fuzz_build/fuzz/keypad_fuzzer <the input under $artifacts>" >&2
fi
if ((tests_status != 0)); then
  echo "TESTS FAILED under the sanitizers: see $asan_build/ctest.log" >&2
fi
if ((status != 0 || tests_status != 0)); then
  exit 1
fi
echo "sanitize-and-fuzz: all passed"
