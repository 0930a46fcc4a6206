// The operator keys (/ X - + =) and the percent key: strictly left-to-right
// evaluation, the minus key doubling as the sign of the next number.
#include "keypad_engine.h"

#include <cmath>
#include <limits>

namespace calc {

bool KeypadEngine::ApplyOperator(Operator key)
{
    if (key == Operator::None || key == Operator::Percent)
        return false; // no operator key
    // A keyed number beyond the double range is no operand, however many
    // operands were taken: refused here, it never reaches CapturedReadout.
    // A lone minus sign waiting for its number is let through.
    if (f_.Readout != "-" && !ReadoutIsOperand())
        return false;

    f_.CapturedReadout = TaggedValue::Text(f_.Readout);
    if (f_.EntryState == Entry::Number)
        CountOperand();

    switch (f_.OperandCount) {
    case 0:
        // The minus key as the sign of the first number. A readout that is
        // already negative (a recalled memory) keeps its one minus sign.
        if (key == Operator::Minus && f_.EntryState != Entry::Sign) {
            if (f_.Readout.empty() || f_.Readout.front() != '-')
                PutMinusInFront();
            f_.EntryState = Entry::Sign;
        }
        break;
    case 1:
        // A lone minus sign waiting for its number is no operand: the first
        // operand stays what it was.
        if (f_.Readout != "-")
            f_.FirstOperand = TaggedValue::Text(f_.Readout);
        if (key == Operator::Minus && f_.EntryState != Entry::Number && f_.PendingOperator != Operator::Equals) {
            f_.Readout.assign(1, '-');
            f_.EntryState = Entry::Sign;
        }
        break;
    case 2:
        if (!Evaluate())
            return false;
        break;
    default:
        break;
    }

    if (f_.EntryState != Entry::Sign) {
        f_.EntryState = Entry::Operator;
        f_.PendingOperator = key;
    }
    return true;
}

bool KeypadEngine::Evaluate()
{
    f_.SecondOperand = f_.CapturedReadout;
    const auto second = f_.SecondOperand.AsDouble(numbers_);
    if (!second)
        return false;
    // Only an arithmetic operator reads the accumulator.
    const bool takesFirst = f_.PendingOperator != Operator::None && f_.PendingOperator != Operator::Equals;
    const auto first = takesFirst ? f_.FirstOperand.AsDouble(numbers_) : std::optional<double>(0.0);
    if (!first)
        return false;

    std::optional<double> result; // stays empty when the accumulator is kept
    switch (f_.PendingOperator) {
    case Operator::None:
        break;
    case Operator::Equals:
        result = *second;
        break;
    case Operator::Plus:
        result = *first + *second;
        break;
    case Operator::Minus:
        result = *first - *second;
        break;
    case Operator::Times:
    case Operator::Percent: // percent always multiplies
        result = *first * *second;
        break;
    case Operator::Divide:
        if (*second != 0.0) {
            result = *first / *second;
            break;
        }
        // A keyed number too small for a double reads as 0 but is not zero:
        // no warning about a zero divisor, and no quotient.
        if (!numbers_.IsZeroText(f_.SecondOperand.AsText(numbers_)))
            return false;
        warnings_.ShowWarning(kDivideByZeroMessage, kWarningTitle);
        warned_ = true;
        break;
    }

    if (result) {
        if (!std::isfinite(*result))
            return false; // beyond the double range
        f_.FirstOperand = TaggedValue::Double(*result);
    }
    f_.Readout = f_.FirstOperand.AsText(numbers_);
    f_.OperandCount = 1;
    return true;
}

bool KeypadEngine::ApplyPercent()
{
    const auto value = numbers_.ParseDouble(f_.Readout);
    if (!value)
        return false;
    f_.Readout = numbers_.FormatDouble(*value / 100.0);
    f_.EntryState = Entry::Operator;
    f_.PendingOperator = Operator::Percent;
    CountOperand();
    return true;
}

void KeypadEngine::CountOperand()
{
    // Past 2 the count only means "evaluate nothing until the full clear";
    // it stops at the top instead of wrapping round to 0, 1 and 2 again.
    if (f_.OperandCount < std::numeric_limits<std::int16_t>::max())
        ++f_.OperandCount;
}

bool KeypadEngine::ReadoutIsOperand() const
{
    return numbers_.ParseDouble(f_.Readout).has_value();
}

} // namespace calc
