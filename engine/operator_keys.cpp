// The operator keys (/ X - + =) and the percent key: strictly left-to-right
// evaluation, the minus key doubling as the sign of the next number.
#include "keypad_engine.h"

#include <cmath>
#include <limits>

namespace calc {

bool KeypadEngine::ApplyOperator(Operator op)
{
    // A keyed number beyond the double range is no operand, however many
    // operands were taken: refused here, it never reaches CapturedReadout.
    // A lone minus sign waiting for its number is let through.
    if (fields_.Readout != "-" && !ReadoutIsOperand())
        return false;

    fields_.CapturedReadout = TaggedValue::Text(fields_.Readout);
    if (fields_.EntryState == Entry::Number)
        CountOperand();

    switch (fields_.OperandCount) {
    case 0:
        // The minus key as the sign of the first number. A readout that is
        // already negative (a recalled memory) keeps its one minus sign.
        if (op == Operator::Minus && fields_.EntryState != Entry::Sign) {
            if (fields_.Readout.empty() || fields_.Readout.front() != '-')
                PutMinusInFront();
            fields_.EntryState = Entry::Sign;
        }
        break;
    case 1:
        // A lone minus sign waiting for its number is no operand: the first
        // operand stays what it was.
        if (fields_.Readout != "-")
            fields_.FirstOperand = TaggedValue::Text(fields_.Readout);
        if (op == Operator::Minus && fields_.EntryState != Entry::Number && fields_.PendingOperator != Operator::Equals) {
            fields_.Readout.assign(1, '-');
            fields_.EntryState = Entry::Sign;
        }
        break;
    case 2:
        if (!Evaluate())
            return false;
        break;
    default:
        break;
    }

    if (fields_.EntryState != Entry::Sign) {
        fields_.EntryState = Entry::Operator;
        fields_.PendingOperator = op;
    }
    return true;
}

bool KeypadEngine::Evaluate()
{
    fields_.SecondOperand = fields_.CapturedReadout;
    const auto second = fields_.SecondOperand.AsDouble(numbers_);
    if (!second)
        return false;
    // Only an arithmetic operator reads the accumulator.
    const bool takesFirst = fields_.PendingOperator != Operator::None && fields_.PendingOperator != Operator::Equals;
    const auto first = takesFirst ? fields_.FirstOperand.AsDouble(numbers_) : std::optional<double>(0.0);
    if (!first)
        return false;

    std::optional<double> result; // stays empty when the accumulator is kept
    switch (fields_.PendingOperator) {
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
        if (!numbers_.IsZeroText(fields_.SecondOperand.AsText(numbers_)))
            return false;
        warnings_.ShowWarning(kDivideByZeroMessage, kWarningTitle);
        warned_ = true;
        break;
    }

    if (result) {
        if (!std::isfinite(*result))
            return false; // beyond the double range
        fields_.FirstOperand = TaggedValue::Double(*result);
    }
    fields_.Readout = fields_.FirstOperand.AsText(numbers_);
    fields_.OperandCount = 1;
    return true;
}

bool KeypadEngine::ApplyPercent()
{
    const auto value = numbers_.ParseDouble(fields_.Readout);
    if (!value)
        return false;
    fields_.Readout = numbers_.FormatDouble(*value / 100.0);
    fields_.EntryState = Entry::Operator;
    fields_.PendingOperator = Operator::Percent;
    CountOperand();
    return true;
}

void KeypadEngine::CountOperand()
{
    // Past 2 the count only means "evaluate nothing until the full clear";
    // it stops at the top instead of wrapping round to 0, 1 and 2 again.
    if (fields_.OperandCount < std::numeric_limits<std::int16_t>::max())
        ++fields_.OperandCount;
}

bool KeypadEngine::ReadoutIsOperand() const
{
    return numbers_.ParseDouble(fields_.Readout).has_value();
}

} // namespace calc
