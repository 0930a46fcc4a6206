// Engine throughput: keys per second on a long mixed session (entry,
// chained operators, percent, memory, clears), and on a readout that has
// grown to a thousand digits.
#include "engine/keypad_engine.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

class SilentWarnings final : public calc::WarningService {
public:
    void ShowWarning(std::string_view, std::string_view) override {}
};

// One pass of an ordinary working session; it ends with C, so it can repeat.
const std::string kSession =
    "1 2 3 . 4 5 + 6 7 8 X 9 . 1 - 2 / 3 = M+ 5 0 % = X 1 . 5 = "
    "- 4 + 2 0 0 X 1 0 % = M- 7 / 0 = AC 8 = MR + 1 = MC 3 X - 2 = "
    "9 9 9 9 9 9 9 9 X 9 9 9 9 9 9 9 9 = / 7 = C";

void MixedSession(benchmark::State& state)
{
    const auto keys = *calc::KeysFromTokens(kSession);
    calc::NumberText numbers;
    SilentWarnings warnings;
    calc::KeypadEngine engine(numbers, warnings);
    for (auto _ : state) {
        for (const auto key : keys)
            benchmark::DoNotOptimize(engine.Press(key));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(keys.size()));
    state.counters["keys/s"] = benchmark::Counter(static_cast<double>(state.iterations() * keys.size()),
                                                  benchmark::Counter::kIsRate);
}
BENCHMARK(MixedSession);

// A digit and an operator key on a readout 1,000 digits long (the operator
// is refused: such a number is beyond the double range). Each pass starts
// from a copy of the prepared engine, so the readout stays that long.
void ThousandDigitReadout(benchmark::State& state)
{
    calc::NumberText numbers;
    SilentWarnings warnings;
    calc::KeypadEngine prepared(numbers, warnings);
    for (int i = 0; i < 1000; ++i)
        prepared.Number_Click(static_cast<std::int16_t>(1 + i % 9));
    for (auto _ : state) {
        calc::KeypadEngine engine = prepared;
        benchmark::DoNotOptimize(engine.Number_Click(5));
        benchmark::DoNotOptimize(engine.Operator_Click(calc::Operator::Plus));
    }
    state.counters["keys/s"] =
        benchmark::Counter(static_cast<double>(state.iterations() * 2), benchmark::Counter::kIsRate);
}
BENCHMARK(ThousandDigitReadout);

} // namespace

BENCHMARK_MAIN();
