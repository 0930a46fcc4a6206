// The calculator's 23 working keys as one enumeration, the short token each
// has on a command line ("7", "+", "M+", ...), and what a key did. The
// window's key table, the replay tool, the tests and the fuzzer name keys by
// this enumeration and press them through KeypadEngine::Press.
#pragma once

#include <array>
#include <cstddef>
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

// What a key did, for the caller: the window beeps on Refused.
enum class KeyOutcome {
    Done,    // the key did its work
    Warned,  // the key did its work and showed the warning on the way
    Refused, // the key could not complete and changed nothing at all
};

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

} // namespace calc
