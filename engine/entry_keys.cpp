// The digit keys and the decimal point: they build the number being keyed as
// text, whole digits in front of a trailing separator ("125,"), fraction
// digits after it ("125,75").
#include "keypad_engine.h"

namespace calc {

bool KeypadEngine::EnterDigit(int digit)
{
    if (fields_.EntryState != Entry::Number) {
        fields_.Readout = numbers_.FormatZero(",");
        fields_.FractionEntry = false;
    }
    const std::string digitText = NumberText::FormatWhole(digit);
    if (fields_.FractionEntry) {
        fields_.Readout += digitText;
    } else {
        // Whole digits go in just before the separator, which stays last.
        // A recalled whole number ("15") has none: the digit goes on the
        // end and the separator follows it ("153,").
        const std::string separator = numbers_.DecimalSeparator();
        const auto at = fields_.Readout.find(separator);
        if (at != std::string::npos)
            fields_.Readout.resize(at);
        fields_.Readout += digitText;
        fields_.Readout += separator;
    }
    if (fields_.EntryState == Entry::Sign)
        PutMinusInFront();
    fields_.EntryState = Entry::Number;
    return true;
}

bool KeypadEngine::EnterDecimal()
{
    if (fields_.EntryState == Entry::Sign)
        fields_.Readout = numbers_.FormatZero("-0,");
    else if (fields_.EntryState != Entry::Number)
        fields_.Readout = numbers_.FormatZero("0,");
    fields_.FractionEntry = true;
    fields_.EntryState = Entry::Number;
    return true;
}

void KeypadEngine::PutMinusInFront()
{
    std::string signed_;
    signed_.reserve(fields_.Readout.size() + 1);
    signed_ += '-';
    signed_ += fields_.Readout;
    fields_.Readout = std::move(signed_);
}

} // namespace calc
