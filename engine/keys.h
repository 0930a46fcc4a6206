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

// What a key did, for the caller: the window beeps on Refused.
enum class KeyOutcome {
    Done,    // the key did its work
    Warned,  // the key did its work and showed the warning on the way
    Refused, // the key could not complete and changed nothing at all
};

// The key's token; empty for a value past the last key. It names every
// key: a key added to the enumeration without its case here stops the build
// (-Wswitch, warnings as errors).
[[nodiscard]] constexpr std::string_view KeyToken(Key key)
{
    switch (key) {
    case Key::Digit0: return "0";
    case Key::Digit1: return "1";
    case Key::Digit2: return "2";
    case Key::Digit3: return "3";
    case Key::Digit4: return "4";
    case Key::Digit5: return "5";
    case Key::Digit6: return "6";
    case Key::Digit7: return "7";
    case Key::Digit8: return "8";
    case Key::Digit9: return "9";
    case Key::Decimal: return ".";
    case Key::Divide: return "/";
    case Key::Plus: return "+";
    case Key::Minus: return "-";
    case Key::Times: return "X";
    case Key::Equals: return "=";
    case Key::Percent: return "%";
    case Key::Cancel: return "C";
    case Key::CancelEntry: return "AC";
    case Key::MemoryPlus: return "M+";
    case Key::MemoryMinus: return "M-";
    case Key::MemoryRecall: return "MR";
    case Key::MemoryClear: return "MC";
    }
    return {};
}

// How many keys there are. Checked against KeyToken: a key added above is
// counted here, or the build stops.
inline constexpr std::size_t kKeyCount = 23;
static_assert(KeyToken(static_cast<Key>(kKeyCount)).empty(), "kKeyCount must count every key of KeyToken");

// The tokens in the keys' order, for looking a key up by its token.
inline constexpr std::array<std::string_view, kKeyCount> kKeyTokens = [] {
    std::array<std::string_view, kKeyCount> tokens{};
    for (std::size_t i = 0; i < kKeyCount; ++i)
        tokens[i] = KeyToken(static_cast<Key>(i));
    return tokens;
}();

// Every key has a token of its own, and every value below the count is a key.
static_assert(
    [] {
        for (std::size_t i = 0; i < kKeyCount; ++i) {
            if (kKeyTokens[i].empty())
                return false;
            for (std::size_t j = 0; j < i; ++j) {
                if (kKeyTokens[i] == kKeyTokens[j])
                    return false;
            }
        }
        return true;
    }(),
    "every key needs a token of its own, and kKeyCount no more than the keys");

[[nodiscard]] std::optional<Key> KeyFromToken(std::string_view token);

// The keys of white-space separated tokens ("1 2 + 3 ="); nullopt when one
// of them is unknown.
[[nodiscard]] std::optional<std::vector<Key>> KeysFromTokens(std::string_view tokens);

} // namespace calc
