// The calculator's 23 working keys as one enumeration, with the short token
// each has on a command line ("7", "+", "M+", ...) and the engine operation
// it runs. The replay tool, the fuzzer, the property test and the window's
// key table all press keys through Press().
#pragma once

#include "engine/keypad_engine.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace calc {

enum class Key : std::uint8_t {
    Digit0, Digit1, Digit2, Digit3, Digit4, Digit5, Digit6, Digit7, Digit8, Digit9,
    Decimal,
    Divide, Plus, Minus, Times, Equals,
    Percent,
    Cancel,      // C: full clear
    CancelEntry, // AC: clear entry
    MemoryPlus, MemoryMinus, MemoryRecall, MemoryClear,
};

inline constexpr std::size_t kKeyCount = 23;

inline constexpr std::array<std::string_view, kKeyCount> kKeyTokens = {
    "0", "1", "2", "3", "4", "5", "6", "7", "8", "9", ".", "/", "+", "-", "X", "=", "%",
    "C", "AC", "M+", "M-", "MR", "MC",
};

[[nodiscard]] constexpr std::string_view KeyToken(Key key) { return kKeyTokens[static_cast<std::size_t>(key)]; }

[[nodiscard]] std::optional<Key> KeyFromToken(std::string_view token);

// The keys of white-space separated tokens ("1 2 + 3 ="); nullopt when one
// of them is unknown.
[[nodiscard]] std::optional<std::vector<Key>> KeysFromTokens(std::string_view tokens);

// The operator symbol of an operator key ("/", "+", "-", "X", "="); empty for
// every other key.
[[nodiscard]] std::string_view OperatorSymbol(Key key);

KeyOutcome Press(KeypadEngine& engine, Key key);

} // namespace calc
