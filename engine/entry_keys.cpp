// The digit keys and the decimal point: they build the number being keyed as
// text, whole digits in front of a trailing separator ("125,"), fraction
// digits after it ("125,75").
#include "keypad_engine.h"

namespace calc {

bool KeypadEngine::EnterDigit(std::int16_t digit)
{
    if (digit < 0 || digit > 9)
        return false;

    if (f_.EntryState != Entry::Number) {
        f_.Readout = numbers_.FormatZero(",");
        f_.FractionEntry = false;
    }
    const std::string digitText = NumberText::FormatWhole(digit);
    if (f_.FractionEntry) {
        f_.Readout += digitText;
    } else {
        const std::string separator = numbers_.DecimalSeparator();
        const auto position = FindText(f_.Readout, separator);
        if (position == 0) {
            // A recalled whole number ("15") has no separator: the digit
            // goes on the end and the separator follows it ("153,").
            f_.Readout += digitText + separator;
        } else {
            const auto left = LeftPart(f_.Readout, static_cast<std::int64_t>(position) - 1);
            if (!left)
                return false;
            f_.Readout = *left + digitText + separator;
        }
    }
    if (f_.EntryState == Entry::Sign)
        PutMinusInFront();
    f_.EntryState = Entry::Number;
    return true;
}

bool KeypadEngine::EnterDecimal()
{
    if (f_.EntryState == Entry::Sign)
        f_.Readout = numbers_.FormatZero("-0,");
    else if (f_.EntryState != Entry::Number)
        f_.Readout = numbers_.FormatZero("0,");
    f_.FractionEntry = true;
    f_.EntryState = Entry::Number;
    return true;
}

void KeypadEngine::PutMinusInFront()
{
    std::string signed_;
    signed_.reserve(f_.Readout.size() + 1);
    signed_ += '-';
    signed_ += f_.Readout;
    f_.Readout = std::move(signed_);
}

} // namespace calc
