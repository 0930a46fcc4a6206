// The operator keys (/ X - + =) and the percent key: strictly left-to-right
// evaluation, the minus key doubling as the sign of the next number.
#include "keypad_engine.h"

#include <cmath>
#include <limits>

namespace calc {
namespace {
bool IsOperatorSymbol(std::string_view s)
{
    return s == symbol::Divide || s == symbol::Plus || s == symbol::Minus || s == symbol::Times ||
           s == symbol::Equals;
}
} // namespace

bool KeypadEngine::ApplyOperator(std::string_view t)
{
    if (!IsOperatorSymbol(t))
        return false;
    // A keyed number beyond the double range is no operand, however many
    // operands were taken: refused here, it never reaches CapturedReadout.
    // A lone minus sign waiting for its number is let through.
    if (f_.Readout != "-" && !ReadoutIsOperand())
        return false;

    f_.CapturedReadout = TaggedValue::Text(f_.Readout);
    if (f_.EntryState.Is(token::Num))
        CountOperand();

    switch (f_.OperandCount) {
    case 0:
        // The minus key as the sign of the first number. A readout that is
        // already negative (a recalled memory) keeps its one minus sign.
        if (t == symbol::Minus && !f_.EntryState.Is(token::Neg)) {
            if (f_.Readout.empty() || f_.Readout.front() != '-')
                PutMinusInFront();
            f_.EntryState = TaggedValue::Text(std::string(token::Neg));
        }
        break;
    case 1:
        // A lone minus sign waiting for its number is no operand: the first
        // operand stays what it was.
        if (f_.Readout != "-")
            f_.FirstOperand = TaggedValue::Text(f_.Readout);
        if (t == symbol::Minus && !f_.EntryState.Is(token::Num) && !f_.PendingOperator.Is(symbol::Equals)) {
            f_.Readout.assign(1, '-');
            f_.EntryState = TaggedValue::Text(std::string(token::Neg));
        }
        break;
    case 2:
        if (!Evaluate())
            return false;
        break;
    default:
        break;
    }

    if (!f_.EntryState.Is(token::Neg)) {
        f_.EntryState = TaggedValue::Text(std::string(token::Op));
        f_.PendingOperator = TaggedValue::Text(std::string(t));
    }
    return true;
}

bool KeypadEngine::Evaluate()
{
    f_.SecondOperand = f_.CapturedReadout;
    const auto second = f_.SecondOperand.AsDouble(numbers_);
    if (!second)
        return false;

    std::optional<double> result; // stays empty when the accumulator is kept
    const auto& op = f_.PendingOperator;
    if (op.Is(symbol::Equals)) {
        result = *second;
    } else if (op.Is(symbol::Plus) || op.Is(symbol::Minus) || op.Is(symbol::Times) || op.Is(symbol::Percent) ||
               op.Is(symbol::Divide)) {
        const auto first = f_.FirstOperand.AsDouble(numbers_);
        if (!first)
            return false;
        if (op.Is(symbol::Plus))
            result = *first + *second;
        else if (op.Is(symbol::Minus))
            result = *first - *second;
        else if (op.Is(symbol::Divide)) {
            if (*second == 0.0) {
                // A keyed number too small for a double reads as 0 but is
                // not zero: no warning about a zero divisor, and no quotient.
                if (!numbers_.IsZeroText(f_.SecondOperand.AsText(numbers_)))
                    return false;
                warnings_.ShowWarning(kDivideByZeroMessage, kWarningTitle);
                warned_ = true;
            } else {
                result = *first / *second;
            }
        } else
            result = *first * *second; // "X", and "%" which always multiplies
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
    f_.EntryState = TaggedValue::Text(std::string(token::Op));
    f_.PendingOperator = TaggedValue::Text(std::string(symbol::Percent));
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
