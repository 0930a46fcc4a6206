/*
 * Turns command-line tokens into keys: KeyFromToken matches one token exactly against kKeyTokens,
 * and KeysFromTokens splits text on spaces, tabs and line ends, failing as a whole on any unknown
 * token.
 */
#include "keys.h"

#include <algorithm>

namespace calc {

std::optional<Key> KeyFromToken(std::string_view token)
{
    for (std::size_t i = 0; i < kKeyTokens.size(); ++i) {
        if (kKeyTokens[i] == token)
            return static_cast<Key>(i);
    }
    return std::nullopt;
}

std::optional<std::vector<Key>> KeysFromTokens(std::string_view tokens)
{
    std::vector<Key> keys;
    constexpr std::string_view kSpace = " \t\r\n";
    for (auto start = tokens.find_first_not_of(kSpace); start != std::string_view::npos;) {
        // The last token has no separator after it; npos is clamped to the text's end.
        const auto end = std::min(tokens.find_first_of(kSpace, start), tokens.size());
        const auto key = KeyFromToken(tokens.substr(start, end - start));
        if (!key)
            return std::nullopt;
        keys.push_back(*key);
        start = tokens.find_first_not_of(kSpace, end);
    }
    return keys;
}

} // namespace calc
