// Random key sequences, each from a fresh engine, with every rule of
// checker/key_rules.h checked after every key. The seed is new at each run
// and printed; CALC_PROPERTY_SEED=<seed> replays a run, and a failure prints
// the keys that broke a rule, for build/tools/keypad-replay.
//
// The generator is biased towards the corners plain random keys rarely
// reach: runs of hundreds of digits, numbers near the edges of the double
// range and of the 32-bit memory, lone minus signs, percent chains and
// division by zero.
#include "checker/checked_keypad.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace calc::test {
namespace {

constexpr int kSequences = 1000; // per separator
constexpr int kMaxChunksPerSequence = 40;

std::uint64_t PropertySeed()
{
    if (const char* fixed = std::getenv("CALC_PROPERTY_SEED"); fixed != nullptr && *fixed != '\0')
        return std::strtoull(fixed, nullptr, 10);
    std::random_device device;
    return (std::uint64_t{device()} << 32) ^ device();
}

// Builds one key sequence chunk by chunk.
class SequenceMaker {
public:
    explicit SequenceMaker(std::uint64_t seed) : random_(seed) {}

    std::vector<Key> Next()
    {
        keys_.clear();
        const int chunks = Between(1, kMaxChunksPerSequence);
        for (int i = 0; i < chunks; ++i)
            Chunk();
        return keys_;
    }

private:
    int Between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
    bool OneIn(int n) { return Between(1, n) == 1; }
    void Add(Key key) { keys_.push_back(key); }
    void Add(std::string_view tokens)
    {
        const auto keys = KeysFromTokens(tokens).value();
        keys_.insert(keys_.end(), keys.begin(), keys.end());
    }
    Key AnyKey() { return static_cast<Key>(Between(0, static_cast<int>(kKeyCount) - 1)); }
    Key AnyDigit() { return static_cast<Key>(Between(0, 9)); }
    Key AnyOperator()
    {
        static constexpr Key kOperators[] = {Key::Plus, Key::Minus, Key::Times, Key::Divide, Key::Equals};
        return kOperators[Between(0, 4)];
    }
    void Digits(int count, bool same)
    {
        const Key digit = AnyDigit();
        for (int i = 0; i < count; ++i)
            Add(same ? digit : AnyDigit());
    }

    // 1E+k, 9...9 and 0,0...0d around the largest and smallest exponents,
    // and the largest double itself taken through an evaluation, whose
    // result rounds up beyond the range at fifteen digits.
    void NearDoubleLimits()
    {
        static constexpr int kExponents[] = {15, 16, 100, 154, 155, 300, 307, 308, 309, 323, 324, 399, 401};
        const int exponent = kExponents[Between(0, 12)];
        switch (Between(0, 3)) {
        case 0:
            Add(Key::Decimal);
            Digits(exponent, true);
            Add(AnyDigit());
            break;
        case 1:
            Add(OneIn(2) ? Key::Digit1 : Key::Digit9);
            for (int i = 0; i < exponent - 1; ++i)
                Add(Key::Digit0);
            Add(OneIn(2) ? Key::Digit0 : Key::Digit9);
            break;
        case 2: // a sign first, then a fraction too small for a double
            Add("- .");
            for (int i = Between(320, 420); i > 0; --i)
                Add(Key::Digit0);
            Add(AnyDigit());
            break;
        default:
            Add("1 7 9 7 6 9 3 1 3 4 8 6 2 3 1 5 7");
            for (int i = 0; i < 292; ++i)
                Add(Key::Digit0);
            static constexpr std::string_view kThen[] = {"+ 0 =", "X 1 =", "- 1 =", "/ 1 =", "%", "+ 1 =", "X 2 ="};
            Add(kThen[Between(0, 6)]);
            break;
        }
    }

    void Chunk()
    {
        switch (Between(0, 19)) {
        case 0: case 1: case 2: case 3: case 4: case 5:
            Add(AnyKey());
            break;
        case 6: case 7: case 8: // a short number, sometimes with a fraction
            Digits(Between(1, 4), false);
            if (OneIn(3)) {
                Add(Key::Decimal);
                Digits(Between(0, 3), false);
            }
            break;
        case 9: case 10:
            Add(AnyOperator());
            break;
        case 11: // hundreds of digits: beyond the double range when whole
            if (OneIn(2))
                Add(Key::Decimal);
            Digits(Between(250, 420), OneIn(2));
            break;
        case 12: // near the edges of the double range
            NearDoubleLimits();
            break;
        case 13: { // near the edges of the memory's 32-bit range
            static constexpr std::string_view kNumbers[] = {
                "2 1 4 7 4 8 3 6 4 7", "2 1 4 7 4 8 3 6 4 8", "2 1 4 7 4 8 3 6 4 6",
                "1 0 7 3 7 4 1 8 2 4", "2 1 4 7 4 8 3 6 4 7 . 5", "2 1 4 7 4 8 3 6 4 8 . 5"};
            Add(kNumbers[Between(0, 5)]);
            if (!OneIn(4))
                Add(OneIn(2) ? Key::MemoryPlus : Key::MemoryMinus);
            break;
        }
        case 14: // memory keys, often twice
            Add(static_cast<Key>(Between(static_cast<int>(Key::MemoryPlus), static_cast<int>(Key::MemoryClear))));
            if (OneIn(2))
                Add(keys_.back());
            break;
        case 15: // percent chains take the operand count past 2
            for (int i = Between(1, 4); i > 0; --i)
                Add(Key::Percent);
            break;
        case 16: { // division by zero, in its spellings
            static constexpr std::string_view kZeros[] = {"/ 0 =", "/ 0 +", "/ - . 0 0 X", "/ . =", "/ 0 %"};
            Add(kZeros[Between(0, 4)]);
            break;
        }
        case 17: { // minus signs where they are signs
            static constexpr std::string_view kSigns[] = {"-", "X -", "- -", "X - =", "- .", "X - %", "X - M+"};
            Add(kSigns[Between(0, 6)]);
            break;
        }
        case 18:
            Add(OneIn(2) ? Key::Cancel : Key::CancelEntry);
            break;
        default: // results that grow fast: repeated products
            for (int i = Between(2, 6); i > 0; --i)
                Add(OneIn(2) ? "X 9 9 9 9 9 9 9 9 =" : "X 1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 =");
            break;
        }
    }

    std::mt19937_64 random_;
    std::vector<Key> keys_;
};

class InvariantProperty : public ::testing::TestWithParam<const char*> {};

TEST_P(InvariantProperty, HoldAfterEveryKeyOfRandomSequences)
{
    const std::string separator = GetParam();
    const std::uint64_t seed = PropertySeed();
    const NumberText numbers(separator);
    SequenceMaker maker(seed);
    std::uint64_t keyCount = 0;
    std::uint64_t refusedCount = 0;
    std::uint64_t warnedCount = 0;

    for (int sequence = 0; sequence < kSequences; ++sequence) {
        CheckedKeypad keypad(numbers);
        for (const Key key : maker.Next()) {
            const auto broken = keypad.PressAndCheck(key);
            ++keyCount;
            if (broken) {
                const auto shortest = ShrinkFailingKeys(numbers, keypad.KeysPressed());
                const auto shortRule = FirstBrokenRule(numbers, shortest);
                ADD_FAILURE() << "broken rule: " << *broken << "\n  seed " << seed << ", sequence " << sequence
                              << ", separator '" << separator << "' (replay the run with CALC_PROPERTY_SEED="
                              << seed << ")\n  after " << keypad.KeysPressed().size() << " keys; the "
                              << shortest.size() << " keys below break "
                              << (shortRule ? shortRule->rule : std::string("nothing (?)")) << ":\n  "
                              << (separator == "," ? "build/tools/keypad-replay " : "") << KeyTokens(shortest);
                return;
            }
            refusedCount += keypad.LastOutcome() == KeyOutcome::Refused ? 1 : 0;
            warnedCount += keypad.LastOutcome() == KeyOutcome::Warned ? 1 : 0;
        }
    }
    std::cout << "[ property ] separator '" << separator << "', seed " << seed << ": " << kSequences
              << " sequences, " << keyCount << " keys (" << refusedCount << " refused, " << warnedCount
              << " warned), 0 broken rules\n";
}

INSTANTIATE_TEST_SUITE_P(Separators, InvariantProperty, ::testing::Values(",", "."),
                         [](const ::testing::TestParamInfo<const char*>& param) {
                             return std::string(param.param[0] == ',' ? "Comma" : "Point");
                         });

} // namespace
} // namespace calc::test
