// Engine throughput: keys per second on a long mixed session (entry,
// chained operators, percent, memory, clears), and on a readout that has
// grown to a thousand digits.
#include "bench/key_session.h"
#include "engine/keypad_engine.h"
#include "support/recording_warnings.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

void MixedSession(benchmark::State& state)
{
    const auto keys = *calc::KeysFromTokens(calc::bench::kKeySession);
    calc::NumberText numbers;
    calc::test::RecordingWarnings warnings;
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
    calc::test::RecordingWarnings warnings;
    calc::KeypadEngine prepared(numbers, warnings);
    for (int i = 0; i < 1000; ++i)
        prepared.Press(static_cast<calc::Key>(1 + i % 9));
    for (auto _ : state) {
        calc::KeypadEngine engine = prepared;
        benchmark::DoNotOptimize(engine.Press(calc::Key::Digit5));
        benchmark::DoNotOptimize(engine.Press(calc::Key::Plus));
    }
    state.counters["keys/s"] =
        benchmark::Counter(static_cast<double>(state.iterations() * 2), benchmark::Counter::kIsRate);
}
BENCHMARK(ThousandDigitReadout);

} // namespace

BENCHMARK_MAIN();
