// libFuzzer target: each input is a key sequence pressed on one fresh engine,
// with every rule of tests/checker/key_rules.h checked after every key. A broken
// rule prints the rule and the keys (ready for keypad-replay) and aborts, so
// libFuzzer keeps the input as a crash artifact.
//
// Input bytes, one key each, readable so seeds can be written by hand:
//   0-9 . / + - X = %   the keys with those labels ('x' and '*' are X too)
//   C  A                C (full clear) and AC (clear entry)
//   p  m  r  c          M+  M-  MR  MC
//   0x80-0xFF           the previous key again, (byte - 0x7F) more times:
//                       "9\xFF\xFF" is 257 nines, the way to long digit runs
//   any other byte      key number (byte % kKeyCount), so that no byte is wasted
// An input that starts with ';' runs with the decimal separator '.' instead
// of ','. At most kMaxKeys keys are pressed per input.
//
// With CALC_FUZZ_SHOW_KEYS set in the environment, the keys of every input
// are printed: run the fuzzer on one file to see what that file presses.
#include "checker/checked_keypad.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>

namespace {

using calc::Key;

constexpr std::size_t kMaxKeys = 1000;

constexpr std::array<Key, 128> MakeKeyTable()
{
    std::array<Key, 128> table{};
    for (std::size_t b = 0; b < table.size(); ++b)
        table[b] = static_cast<Key>(b % calc::kKeyCount);
    for (char digit = '0'; digit <= '9'; ++digit)
        table[static_cast<std::size_t>(digit)] = static_cast<Key>(digit - '0');
    const std::pair<char, Key> named[] = {
        {'.', Key::Decimal},    {'/', Key::Divide},      {'+', Key::Plus},         {'-', Key::Minus},
        {'X', Key::Times},      {'x', Key::Times},       {'*', Key::Times},        {'=', Key::Equals},
        {'%', Key::Percent},    {'C', Key::Cancel},      {'A', Key::CancelEntry},  {'p', Key::MemoryPlus},
        {'m', Key::MemoryMinus}, {'r', Key::MemoryRecall}, {'c', Key::MemoryClear},
    };
    for (const auto& [byte, key] : named)
        table[static_cast<std::size_t>(byte)] = key;
    return table;
}

constexpr auto kKeyTable = MakeKeyTable();

bool g_showKeys = false;
std::uint64_t g_sequences = 0;
std::uint64_t g_keys = 0;

void PrintTotals()
{
    std::fprintf(stderr, "keypad_fuzzer: %llu key sequences, %llu keys pressed, 0 broke a rule\n",
                 static_cast<unsigned long long>(g_sequences), static_cast<unsigned long long>(g_keys));
}

[[noreturn]] void Fail(const calc::test::CheckedKeypad& keypad, const std::string& broken, const calc::NumberText& numbers,
                       bool point)
{
    std::fprintf(stderr, "\nkeypad_fuzzer: BROKEN RULE after key %zu: %s\n  separator '%s'; keys:\n  %s\n",
                 keypad.KeysPressed().size(), broken.c_str(), point ? "." : ",",
                 calc::test::KeyTokens(keypad.KeysPressed()).c_str());
    const auto shortest = calc::test::ShrinkFailingKeys(numbers, keypad.KeysPressed());
    const auto shortRule = calc::test::FirstBrokenRule(numbers, shortest);
    std::fprintf(stderr, "  shortened to %zu keys, which break %s:\n  %s%s\n", shortest.size(),
                 shortRule ? shortRule->rule.c_str() : "nothing (?)", point ? "" : "build/tools/keypad-replay ",
                 calc::test::KeyTokens(shortest).c_str());
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    g_showKeys = std::getenv("CALC_FUZZ_SHOW_KEYS") != nullptr;
    std::atexit(PrintTotals);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const calc::NumberText comma(",");
    static const calc::NumberText point(".");

    std::span<const std::uint8_t> input(data, size);
    const bool usePoint = !input.empty() && input.front() == ';';
    if (usePoint)
        input = input.subspan(1);

    ++g_sequences;
    calc::test::CheckedKeypad keypad(usePoint ? point : comma);
    const auto press = [&](Key key) {
        ++g_keys;
        if (const auto broken = keypad.PressAndCheck(key))
            Fail(keypad, *broken, usePoint ? point : comma, usePoint);
    };

    bool havePrevious = false;
    Key previous = Key::Digit0;
    for (const std::uint8_t byte : input) {
        if (byte >= 0x80) {
            if (!havePrevious)
                continue;
            for (int times = byte - 0x7F; times > 0 && keypad.KeysPressed().size() < kMaxKeys; --times)
                press(previous);
        } else {
            previous = kKeyTable[byte];
            havePrevious = true;
            press(previous);
        }
        if (keypad.KeysPressed().size() >= kMaxKeys)
            break;
    }
    if (g_showKeys)
        std::fprintf(stderr, "keys (separator '%s'): %s\n  readout '%s', memory '%s'\n", usePoint ? "." : ",",
                     calc::test::KeyTokens(keypad.KeysPressed()).c_str(), keypad.Engine().ReadoutText().c_str(),
                     keypad.Engine().MemoryText().c_str());
    return 0;
}
