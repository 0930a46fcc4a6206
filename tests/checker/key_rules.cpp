/*
 * Checks each key press against rules derived independently of the engine. PredictKey copies the
 * fields from before the key and sends each key to a predictor, which applies that key's rules
 * through NumberText. The predictor returns the expected fields and whether a warning is due, or
 * else a reason for refusal. CheckKeyEffect compares the engine's outcome and warning count with
 * that prediction, and FirstDifference names the first field that differs. CheckInvariants tests
 * the kinds and ranges that must hold after any key.
 */
#include "checker/key_rules.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

namespace calc::test {
namespace {

// The names of the entry states and pending operators, for messages; "?"
// and the number for a value that is none of them.
std::string Name(Entry entry)
{
    switch (entry) {
    case Entry::None: return "None";
    case Entry::Number: return "Number";
    case Entry::Operator: return "Operator";
    case Entry::Sign: return "Sign";
    case Entry::Cleared: return "Cleared";
    }
    // The "?" prefix is what CheckInvariants looks for to detect an out-of-range enumerator.
    return "? " + std::to_string(static_cast<int>(entry));
}

std::string Name(Operator op)
{
    switch (op) {
    case Operator::None: return "None";
    case Operator::Plus: return "Plus";
    case Operator::Minus: return "Minus";
    case Operator::Times: return "Times";
    case Operator::Divide: return "Divide";
    case Operator::Equals: return "Equals";
    case Operator::Percent: return "Percent";
    }
    return "? " + std::to_string(static_cast<int>(op));
}

std::string Quoted(std::string_view text)
{
    // Readouts of hundreds of digits are cut short in messages.
    constexpr std::size_t kShown = 80;
    if (text.size() <= kShown)
        return "'" + std::string(text) + "'";
    // For example, a 200-character readout shows its first 80 characters followed by "...' (200
    // characters)".
    return "'" + std::string(text.substr(0, kShown)) + "...' (" + std::to_string(text.size()) + " characters)";
}

std::string DoubleText(double value)
{
    std::array<char, 64> buffer{};
    // Without a format argument, std::to_chars writes the shortest text that reads back as the
    // same double.
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    return {buffer.data(), result.ptr};
}

bool IsReadoutText(const NumberText& numbers, std::string_view text)
{
    // A lone "-" is the readout that Minus leaves when it starts a negative entry.
    return text == "-" || numbers.IsNumberText(text);
}

// An operand: a text the engine reads, or a finite double.
std::optional<std::string> CheckOperand(const NumberText& numbers, std::string_view name, const TaggedValue& value)
{
    // A text fails when ParseDouble rejects it, for instance "-" or one beyond the double range.
    // The Double branch may dereference directly, because AsDouble always returns a value for that
    // kind.
    if (value.kind() == TaggedValue::Kind::Text && !value.AsDouble(numbers))
        return std::string(name) + " holds " + Describe(value) + ", which is no number the engine can read";
    if (value.kind() == TaggedValue::Kind::Double && !std::isfinite(*value.AsDouble(numbers)))
        return std::string(name) + " holds " + Describe(value) + ", which is not finite";
    return std::nullopt;
}

} // namespace

std::optional<std::string> FirstDifference(const KeypadFields& expected, const KeypadFields& actual)
{
    auto differs = [](std::string_view name, const std::string& was, const std::string& is) {
        return std::string(name) + " is " + is + " where " + was + " was due";
    };
    // The fields are compared in a fixed order, and only the first mismatch is reported.
    if (expected.FirstOperand != actual.FirstOperand)
        return differs("FirstOperand", Describe(expected.FirstOperand), Describe(actual.FirstOperand));
    if (expected.SecondOperand != actual.SecondOperand)
        return differs("SecondOperand", Describe(expected.SecondOperand), Describe(actual.SecondOperand));
    if (expected.FractionEntry != actual.FractionEntry)
        return differs("FractionEntry", expected.FractionEntry ? "true" : "false",
                       actual.FractionEntry ? "true" : "false");
    if (expected.OperandCount != actual.OperandCount)
        return differs("OperandCount", std::to_string(expected.OperandCount), std::to_string(actual.OperandCount));
    if (expected.EntryState != actual.EntryState)
        return differs("EntryState", Name(expected.EntryState), Name(actual.EntryState));
    if (expected.PendingOperator != actual.PendingOperator)
        return differs("PendingOperator", Name(expected.PendingOperator), Name(actual.PendingOperator));
    if (expected.CapturedReadout != actual.CapturedReadout)
        return differs("CapturedReadout", Describe(expected.CapturedReadout), Describe(actual.CapturedReadout));
    if (expected.Readout != actual.Readout)
        return differs("the readout", Quoted(expected.Readout), Quoted(actual.Readout));
    if (expected.Memory != actual.Memory)
        return differs("the memory", Quoted(expected.Memory), Quoted(actual.Memory));
    return std::nullopt;
}

namespace {

// The keys that evaluate, the only ones that can warn.
bool IsOperatorKey(Key key)
{
    return key == Key::Divide || key == Key::Plus || key == Key::Minus || key == Key::Times || key == Key::Equals;
}

// A number text with a digit other than 0 before its exponent: not zero,
// however small.
bool HasNonZeroDigit(std::string_view text)
{
    // Only the part before any exponent is checked: "1E-400" counts as non-zero, while "0,000E5"
    // does not.
    return text.substr(0, text.find_first_of("Ee")).find_first_of("123456789") != std::string_view::npos;
}

// The operand count plus one, stopping at its top.
std::int16_t CountedOne(std::int16_t count)
{
    // Saturates at 32767 instead of wrapping to a negative count.
    return count < std::numeric_limits<std::int16_t>::max() ? static_cast<std::int16_t>(count + 1) : count;
}

// What a key must do, worked out from the fields before it by the rules of
// the keys alone (the number text services do the conversions, nothing of
// the engine's own code is asked): the fields it leaves and whether it warns,
// or the reason it must be refused.
struct Prediction {
    std::optional<KeypadFields> after; // nullopt: the key must be refused
    bool warns = false;
    std::string refusal;
};

Prediction Refusal(std::string reason) { return {std::nullopt, false, std::move(reason)}; }
Prediction Completed(KeypadFields after, bool warns = false) { return {std::move(after), warns, {}}; }

Prediction PredictDigit(const NumberText& numbers, KeypadFields f, int digit)
{
    const std::string separator = numbers.FormatZero(",");
    // Starting a new number resets the readout to the separator alone.
    if (f.EntryState != Entry::Number) {
        f.Readout = separator;
        f.FractionEntry = false;
    }
    const char d = static_cast<char>('0' + digit);
    if (f.FractionEntry) {
        f.Readout += d;
    } else if (const auto at = f.Readout.find(separator); at == std::string::npos) {
        f.Readout += d; // a recalled whole number: the separator follows the new digit
        f.Readout += separator;
    } else {
        // Everything before the first separator is kept, then the digit and a separator are added.
        // So "12," becomes "123," and a fresh "," becomes "3,".
        f.Readout = f.Readout.substr(0, at) + d + separator;
    }
    // In sign entry the readout was reset to the separator, so the digit 5 gives "-5,".
    if (f.EntryState == Entry::Sign)
        f.Readout.insert(0, 1, '-');
    f.EntryState = Entry::Number;
    return Completed(std::move(f));
}

Prediction PredictDecimal(const NumberText& numbers, KeypadFields f)
{
    // While a number is being entered the readout is left as it is; only FractionEntry changes.
    if (f.EntryState == Entry::Sign)
        f.Readout = numbers.FormatZero("-0,");
    else if (f.EntryState != Entry::Number)
        f.Readout = numbers.FormatZero("0,");
    f.FractionEntry = true;
    f.EntryState = Entry::Number;
    return Completed(std::move(f));
}

// An operator key with OperandCount 2: the pending operator applied to the
// first operand and the captured readout.
Prediction PredictEvaluation(const NumberText& numbers, KeypadFields f)
{
    f.SecondOperand = f.CapturedReadout;
    const std::string secondText = f.SecondOperand.AsText(numbers);
    const auto second = numbers.ParseDouble(secondText);
    if (!second)
        return Refusal("the second operand " + Quoted(secondText) + " is no number");
    const Operator op = f.PendingOperator;
    std::optional<double> result;
    bool warns = false;
    // With Equals pending the result is the second operand alone. With no operator pending there
    // is no result, and the readout shows the first operand.
    if (op == Operator::Equals) {
        result = *second;
    } else if (op != Operator::None) {
        const auto first = f.FirstOperand.AsDouble(numbers);
        if (!first)
            return Refusal("the first operand " + Describe(f.FirstOperand) + " is no number");
        if (op == Operator::Plus)
            result = *first + *second;
        else if (op == Operator::Minus)
            result = *first - *second;
        else if (op == Operator::Times || op == Operator::Percent)
            result = *first * *second;
        else if (*second != 0.0)
            result = *first / *second;
        else if (HasNonZeroDigit(secondText))
            return Refusal("the divisor " + Quoted(secondText) + " is too small for a double but not zero");
        else
            warns = true; // the first operand stays
    }
    if (result) {
        // For example, 1E300 times 1E300 is infinite and must be refused.
        if (!std::isfinite(*result))
            return Refusal("the result is beyond the double range");
        f.FirstOperand = TaggedValue::Double(*result);
        f.Readout = numbers.FormatDouble(*result);
    } else {
        f.Readout = f.FirstOperand.AsText(numbers);
    }
    f.OperandCount = 1;
    return Completed(std::move(f), warns);
}

Prediction PredictOperator(const NumberText& numbers, KeypadFields f, Operator op)
{
    // An operator is refused unless the readout is a lone "-" or a text ParseDouble reads.
    if (f.Readout != "-" && !numbers.ParseDouble(f.Readout))
        return Refusal("the readout " + Quoted(f.Readout) + " is no number an operator can take");
    f.CapturedReadout = TaggedValue::Text(f.Readout);
    // An operand is counted only while a number is being entered, so pressing operators repeatedly
    // adds nothing.
    if (f.EntryState == Entry::Number)
        f.OperandCount = CountedOne(f.OperandCount);
    bool warns = false;
    // With no operand counted, Minus starts a negative entry, and any other operator only becomes
    // pending.
    if (f.OperandCount == 0) {
        if (op == Operator::Minus && f.EntryState != Entry::Sign) {
            if (f.Readout.empty() || f.Readout.front() != '-')
                f.Readout.insert(0, 1, '-');
            f.EntryState = Entry::Sign;
        }
    } else if (f.OperandCount == 1) {
        if (f.Readout != "-")
            f.FirstOperand = TaggedValue::Text(f.Readout);
        // Just after an operator, Minus begins a negative second number, except when Equals was
        // the last operator.
        if (op == Operator::Minus && f.EntryState != Entry::Number && f.PendingOperator != Operator::Equals) {
            f.Readout = "-";
            f.EntryState = Entry::Sign;
        }
    } else if (f.OperandCount == 2) {
        // A refusal from the evaluation is returned as it stands. Otherwise f, which was moved
        // from, is replaced by the evaluated fields.
        auto evaluated = PredictEvaluation(numbers, std::move(f));
        if (!evaluated.after)
            return evaluated;
        f = std::move(*evaluated.after);
        warns = evaluated.warns;
    }
    // In sign entry the earlier pending operator is kept, so "5 + -" leaves Plus pending with the
    // readout "-".
    if (f.EntryState != Entry::Sign) {
        f.EntryState = Entry::Operator;
        f.PendingOperator = op;
    }
    return Completed(std::move(f), warns);
}

Prediction PredictPercent(const NumberText& numbers, KeypadFields f)
{
    const auto value = numbers.ParseDouble(f.Readout);
    if (!value)
        return Refusal("the readout " + Quoted(f.Readout) + " is no number to take the hundredth of");
    // For example, a readout of "50," reads as 50, divided by 100 it gives 0.5, which is shown as
    // "0,5".
    f.Readout = numbers.FormatDouble(*value / 100.0);
    f.EntryState = Entry::Operator;
    f.PendingOperator = Operator::Percent;
    f.OperandCount = CountedOne(f.OperandCount);
    return Completed(std::move(f));
}

Prediction PredictMemoryAdd(const NumberText& numbers, KeypadFields f, std::int64_t sign)
{
    // Whole numbers rounded half to even from the decimal texts; the sum in
    // 64 bits, then held to the 32-bit range.
    const auto shown = numbers.ParseLong(f.Readout);
    if (!shown)
        return Refusal("the readout " + Quoted(f.Readout) + " is no number in the 32-bit range");
    const auto memory = numbers.ParseLong(f.Memory);
    if (!memory)
        return Refusal("the memory " + Quoted(f.Memory) + " is no number in the 32-bit range");
    // Two int32 values cannot overflow int64. For example, memory 2147483647 plus 1 gives
    // 2147483648, which is refused.
    const std::int64_t sum = std::int64_t{*memory} + sign * std::int64_t{*shown};
    if (sum < std::numeric_limits<std::int32_t>::min() || sum > std::numeric_limits<std::int32_t>::max())
        return Refusal("the memory would be " + std::to_string(sum) + ", beyond the 32-bit range");
    f.Memory = std::to_string(sum);
    return Completed(std::move(f));
}

// Every key is listed, with no default: a key added to the keypad and not
// to these rules stops the build here.
Prediction PredictKey(const NumberText& numbers, const KeypadFields& before, Key key)
{
    KeypadFields f = before;
    switch (key) {
    case Key::Digit0:
    case Key::Digit1:
    case Key::Digit2:
    case Key::Digit3:
    case Key::Digit4:
    case Key::Digit5:
    case Key::Digit6:
    case Key::Digit7:
    case Key::Digit8:
    case Key::Digit9: return PredictDigit(numbers, std::move(f), static_cast<int>(key));
    case Key::Decimal: return PredictDecimal(numbers, std::move(f));
    case Key::Divide: return PredictOperator(numbers, std::move(f), Operator::Divide);
    case Key::Plus: return PredictOperator(numbers, std::move(f), Operator::Plus);
    case Key::Minus: return PredictOperator(numbers, std::move(f), Operator::Minus);
    case Key::Times: return PredictOperator(numbers, std::move(f), Operator::Times);
    case Key::Equals: return PredictOperator(numbers, std::move(f), Operator::Equals);
    case Key::Percent: return PredictPercent(numbers, std::move(f));
    case Key::Cancel:
        // Cancel leaves the memory and CapturedReadout unchanged.
        f.Readout = numbers.FormatZero("0,");
        f.FirstOperand = TaggedValue::Integer(0);
        f.SecondOperand = TaggedValue::Integer(0);
        f.FractionEntry = false;
        f.OperandCount = 0;
        f.EntryState = Entry::None;
        f.PendingOperator = Operator::None;
        return Completed(std::move(f));
    case Key::CancelEntry:
        // CE clears only the readout and the entry; the operands and the pending operator stay.
        f.Readout = numbers.FormatZero("0,");
        f.FractionEntry = false;
        f.EntryState = Entry::Cleared;
        return Completed(std::move(f));
    case Key::MemoryPlus: return PredictMemoryAdd(numbers, std::move(f), +1);
    case Key::MemoryMinus: return PredictMemoryAdd(numbers, std::move(f), -1);
    // Recall copies the memory's plain whole number, which has no separator; this is the readout
    // case PredictDigit handles separately.
    case Key::MemoryRecall: f.Readout = f.Memory; return Completed(std::move(f));
    case Key::MemoryClear: f.Memory = "0"; return Completed(std::move(f));
    }
    // Only a Key value outside the listed enumerators reaches this point.
    return Refusal("no key of the keypad");
}

} // namespace

std::string Describe(const TaggedValue& value)
{
    const NumberText anyNumbers; // the separator plays no part for these kinds
    switch (value.kind()) {
    case TaggedValue::Kind::Empty: return "empty";
    case TaggedValue::Kind::Integer: return "integer " + value.AsText(anyNumbers);
    case TaggedValue::Kind::Text: return "text " + Quoted(value.AsText(anyNumbers));
    case TaggedValue::Kind::Double: return "double " + DoubleText(*value.AsDouble(anyNumbers));
    }
    return "?";
}

std::optional<std::string> CheckInvariants(const NumberText& numbers, const KeypadFields& f)
{
    // This relies on Name giving the "?" prefix to any unlisted value.
    if (Name(f.EntryState).starts_with('?'))
        return "EntryState holds " + Name(f.EntryState) + ", no entry state";
    if (Name(f.PendingOperator).starts_with('?'))
        return "PendingOperator holds " + Name(f.PendingOperator) + ", no operator";
    if (f.OperandCount < 0)
        return "OperandCount is negative: " + std::to_string(f.OperandCount);
    if (f.EntryState == Entry::None && f.OperandCount != 0)
        return "EntryState is None but OperandCount is " + std::to_string(f.OperandCount);
    if (f.PendingOperator == Operator::None && f.OperandCount != 0)
        return "no operator is pending but OperandCount is " + std::to_string(f.OperandCount);

    if (!IsReadoutText(numbers, f.Readout))
        return "the readout " + Quoted(f.Readout) + " is neither a number text nor a lone minus sign";

    const auto memory = numbers.ParseLong(f.Memory);
    if (!memory)
        return "the memory " + Quoted(f.Memory) + " is no whole number in the 32-bit range";
    // The memory must be in canonical form: "5,0" and "007" parse, but differ from FormatWhole's
    // "5" and "7".
    if (NumberText::FormatWhole(*memory) != f.Memory)
        return "the memory " + Quoted(f.Memory) + " is not written as FormatWhole writes " +
               NumberText::FormatWhole(*memory);

    if (auto broken = CheckOperand(numbers, "FirstOperand", f.FirstOperand))
        return broken;
    if (auto broken = CheckOperand(numbers, "SecondOperand", f.SecondOperand))
        return broken;
    // CapturedReadout may be empty, a lone "-", or a text that ParseDouble reads; any other kind
    // fails.
    if (f.CapturedReadout.kind() != TaggedValue::Kind::Empty &&
        (f.CapturedReadout.kind() != TaggedValue::Kind::Text ||
         (f.CapturedReadout != TaggedValue::Text("-") && !f.CapturedReadout.AsDouble(numbers))))
        return "CapturedReadout holds " + Describe(f.CapturedReadout) +
               ", neither a lone minus sign nor a number the engine can read";
    return std::nullopt;
}

std::optional<std::string> CheckKeyEffect(const NumberText& numbers, const KeypadFields& before,
                                          const KeypadFields& after, Key key, KeyOutcome outcome,
                                          std::size_t warningsShown)
{
    const std::string keyName = "key " + std::string(KeyToken(key)) + ": ";
    // Each key may show at most one warning.
    if (warningsShown > 1)
        return keyName + "showed " + std::to_string(warningsShown) + " warnings";
    // A Warned outcome and exactly one warning shown must go together.
    if ((outcome == KeyOutcome::Warned) != (warningsShown == 1))
        return keyName + (warningsShown == 1 ? "showed a warning but did not say so" : "said it warned but showed none");
    // A refused key must leave every field unchanged.
    if (outcome == KeyOutcome::Refused) {
        if (auto changed = FirstDifference(before, after))
            return keyName + "refused, yet " + *changed;
    }
    if (outcome == KeyOutcome::Warned && !IsOperatorKey(key))
        return keyName + "warned, though only an operator key can";

    const Prediction due = PredictKey(numbers, before, key);
    // When both the prediction and the engine refuse, they agree, and nothing more is compared.
    if (!due.after) {
        if (outcome != KeyOutcome::Refused)
            return keyName + "completed where it must be refused: " + due.refusal;
        return std::nullopt;
    }
    if (outcome == KeyOutcome::Refused)
        return keyName + "refused where it must complete";
    if (due.warns != (outcome == KeyOutcome::Warned))
        return keyName + (due.warns ? "showed no warning where division by zero is due" : "warned where none is due");
    if (auto wrong = FirstDifference(*due.after, after))
        return keyName + *wrong;
    return std::nullopt;
}

} // namespace calc::test
