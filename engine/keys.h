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

// How many keys there are: a key added above is counted here, and its token
// then has a place in kKeyTokens below.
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

// Every key has a token of its own: a key added to the enumeration above
// without one stops the build here.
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
    "every key needs a token of its own in kKeyTokens");

[[nodiscard]] constexpr std::string_view KeyToken(Key key) { return kKeyTokens[static_cast<std::size_t>(key)]; }

[[nodiscard]] std::optional<Key> KeyFromToken(std::string_view token);

// The keys of white-space separated tokens ("1 2 + 3 ="); nullopt when one
// of them is unknown.
[[nodiscard]] std::optional<std::vector<Key>> KeysFromTokens(std::string_view tokens);

} // namespace calc
