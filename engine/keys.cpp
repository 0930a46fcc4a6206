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
        const auto end = std::min(tokens.find_first_of(kSpace, start), tokens.size());
        const auto key = KeyFromToken(tokens.substr(start, end - start));
        if (!key)
            return std::nullopt;
        keys.push_back(*key);
        start = tokens.find_first_not_of(kSpace, end);
    }
    return keys;
}

std::string_view OperatorSymbol(Key key)
{
    switch (key) {
    case Key::Divide: return symbol::Divide;
    case Key::Plus: return symbol::Plus;
    case Key::Minus: return symbol::Minus;
    case Key::Times: return symbol::Times;
    case Key::Equals: return symbol::Equals;
    default: return {};
    }
}

KeyOutcome Press(KeypadEngine& engine, Key key)
{
    if (key <= Key::Digit9)
        return engine.Number_Click(static_cast<std::int16_t>(key));
    switch (key) {
    case Key::Decimal: return engine.Decimal_Click();
    case Key::Divide:
    case Key::Plus:
    case Key::Minus:
    case Key::Times:
    case Key::Equals: return engine.Operator_Click(OperatorSymbol(key));
    case Key::Percent: return engine.Percent_Click();
    case Key::Cancel: return engine.Cancel_Click();
    case Key::CancelEntry: return engine.CancelEntry_Click();
    case Key::MemoryPlus: return engine.Command1_Click();
    case Key::MemoryMinus: return engine.Command2_Click();
    case Key::MemoryRecall: return engine.Command3_Click();
    case Key::MemoryClear: return engine.Command4_Click();
    default: return KeyOutcome::Refused;
    }
}

} // namespace calc
