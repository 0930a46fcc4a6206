/*
 * Checks a calculator keypad engine after every key press. CheckedKeypad presses one key through
 * calc::Press. CheckKeyEffect then compares the fields with ExpectedAfter's prediction and the
 * warning count with the outcome, and CheckInvariants tests rules every state must keep.
 * FirstBrokenRule replays a key sequence on a freshly loaded engine and reports the first key that
 * breaks a rule, and ShrinkFailingKeys calls it on ever shorter sequences to find a small failing
 * one. Describe and KeyTokens turn values and keys into text for the messages.
 */
#include "invariants.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

namespace calc {
namespace {

// Every value EntryState may hold.
constexpr std::array kTokens = {token::Nessuno, token::Num, token::Op, token::Neg, token::Ce};
// Every value PendingOperator may hold.
constexpr std::array kSymbols = {symbol::None,   symbol::Plus,   symbol::Minus,  symbol::Times,
                                 symbol::Divide, symbol::Equals, symbol::Percent};

template <std::size_t N> bool HoldsOneOf(const TaggedValue& value, const std::array<std::string_view, N>& texts)
{
    return std::any_of(texts.begin(), texts.end(), [&](std::string_view text) { return value.Is(text); });
}

std::string Quoted(std::string_view text)
{
    // Readouts of hundreds of digits are cut short in messages.
    constexpr std::size_t kShown = 80;
    if (text.size() <= kShown)
        return "'" + std::string(text) + "'";
    // A 200-character readout shows its first 80 characters, then "...' (200 characters)".
    return "'" + std::string(text.substr(0, kShown)) + "...' (" + std::to_string(text.size()) + " characters)";
}

std::string DoubleText(double value)
{
    std::array<char, 64> buffer{};
    // to_chars with no format gives the shortest text that reads back as the same double, well
    // within 64 characters.
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    return {buffer.data(), result.ptr};
}

bool IsReadoutText(const NumberText& numbers, std::string_view text)
{
    // Used for both the readout and CapturedReadout, so the two accept the same texts.
    return text == "-" || numbers.IsNumberText(text);
}

// An operand: a text the engine reads, or a finite double.
std::optional<std::string> CheckOperand(const NumberText& numbers, std::string_view name, const TaggedValue& value)
{
    // A text operand must parse as a number and a double must be finite; integer and empty
    // operands pass.
    if (value.kind() == TaggedValue::Kind::Text && !value.AsDouble(numbers))
        return std::string(name) + " holds " + Describe(value) + ", which is no number the engine can read";
    if (value.kind() == TaggedValue::Kind::Double && !std::isfinite(*value.AsDouble(numbers)))
        return std::string(name) + " holds " + Describe(value) + ", which is not finite";
    return std::nullopt;
}

// The name of the first field that differs, or nullopt when none does.
std::optional<std::string> FirstDifference(const KeypadFields& expected, const KeypadFields& actual)
{
    auto differs = [](std::string_view name, const std::string& was, const std::string& is) {
        return std::string(name) + " is " + is + " where " + was + " was due";
    };
    // Fields are compared in a fixed order, and only the first difference is reported.
    if (expected.FirstOperand != actual.FirstOperand)
        return differs("FirstOperand", Describe(expected.FirstOperand), Describe(actual.FirstOperand));
    if (expected.SecondOperand != actual.SecondOperand)
        return differs("SecondOperand", Describe(expected.SecondOperand), Describe(actual.SecondOperand));
    if (expected.FractionEntry != actual.FractionEntry)
        return differs("FractionEntry", std::to_string(expected.FractionEntry), std::to_string(actual.FractionEntry));
    if (expected.OperandCount != actual.OperandCount)
        return differs("OperandCount", std::to_string(expected.OperandCount), std::to_string(actual.OperandCount));
    if (expected.EntryState != actual.EntryState)
        return differs("EntryState", Describe(expected.EntryState), Describe(actual.EntryState));
    if (expected.PendingOperator != actual.PendingOperator)
        return differs("PendingOperator", Describe(expected.PendingOperator), Describe(actual.PendingOperator));
    if (expected.CapturedReadout != actual.CapturedReadout)
        return differs("CapturedReadout", Describe(expected.CapturedReadout), Describe(actual.CapturedReadout));
    if (expected.Readout != actual.Readout)
        return differs("the readout", Quoted(expected.Readout), Quoted(actual.Readout));
    if (expected.Memory != actual.Memory)
        return differs("the memory", Quoted(expected.Memory), Quoted(actual.Memory));
    return std::nullopt;
}

// The fields a key should have left, given those before it and after it:
// the fields the key works on are taken from `after` (or set to what the key
// always leaves), every other one from `before`.
KeypadFields ExpectedAfter(const NumberText& numbers, const KeypadFields& before, const KeypadFields& after, Key key)
{
    // Starts from before, so any field the key should not touch is expected unchanged.
    KeypadFields expected = before;
    const auto text = [](std::string_view t) { return TaggedValue::Text(std::string(t)); };
    const bool keying = before.EntryState.Is(token::Num);
    // The digit keys come first in Key's order, so one comparison catches all ten. The new readout
    // is taken from after as it stands, and FractionEntry is kept only while a number was already
    // being keyed.
    if (key <= Key::Digit9) {
        expected.Readout = after.Readout;
        expected.EntryState = text(token::Num);
        expected.FractionEntry = keying ? before.FractionEntry : std::int16_t{0};
        return expected;
    }
    switch (key) {
    case Key::Decimal:
        if (before.EntryState.Is(token::Neg))
            expected.Readout = numbers.FormatZero("-0,");
        else if (!keying)
            expected.Readout = numbers.FormatZero("0,");
        expected.EntryState = text(token::Num);
        // -1 marks fraction entry; CheckInvariants accepts only 0 and -1.
        expected.FractionEntry = -1;
        break;
    case Key::Divide:
    case Key::Plus:
    case Key::Minus:
    case Key::Times:
    case Key::Equals:
        // For operator keys the arithmetic result is taken from after, but the readout before the
        // key must be captured, and memory and FractionEntry must be left as they were.
        expected = after;
        expected.CapturedReadout = TaggedValue::Text(before.Readout);
        expected.Memory = before.Memory;
        expected.FractionEntry = before.FractionEntry;
        break;
    case Key::Percent:
        expected.Readout = after.Readout;
        expected.EntryState = text(token::Op);
        expected.PendingOperator = text(symbol::Percent);
        // The count stops at the int16 maximum instead of wrapping.
        if (before.OperandCount < std::numeric_limits<std::int16_t>::max())
            ++expected.OperandCount;
        break;
    case Key::Cancel:
        expected.Readout = numbers.FormatZero("0,");
        expected.FirstOperand = TaggedValue::Integer(0);
        expected.SecondOperand = TaggedValue::Integer(0);
        expected.FractionEntry = 0;
        expected.OperandCount = 0;
        expected.EntryState = text(token::Nessuno);
        expected.PendingOperator = text(symbol::None);
        break;
    case Key::CancelEntry:
        expected.Readout = numbers.FormatZero("0,");
        expected.FractionEntry = 0;
        expected.EntryState = text(token::Ce);
        break;
    case Key::MemoryPlus:
    case Key::MemoryMinus: {
        // Exact whole-number arithmetic on the two texts, rounded half to even.
        const auto shown = numbers.ParseLong(before.Readout);
        const auto memory = numbers.ParseLong(before.Memory);
        if (shown && memory) {
            const std::int64_t sign = key == Key::MemoryPlus ? 1 : -1;
            expected.Memory = NumberText::FormatWhole(std::int64_t{*memory} + sign * std::int64_t{*shown});
        } else {
            // No formatted number equals this text, so an accepted press with unparsable operands
            // always shows up as a memory difference.
            expected.Memory = "(no sum: the key should have been refused)";
        }
        break;
    }
    case Key::MemoryRecall: expected.Readout = before.Memory; break;
    case Key::MemoryClear: expected.Memory = "0"; break;
    default: break;
    }
    return expected;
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

std::optional<std::string> CheckInvariants(const KeypadEngine& engine)
{
    const KeypadFields& f = engine.Fields();
    const NumberText& numbers = engine.Numbers();

    // Each check returns the first broken rule as text; nullopt means all of them held.
    if (!HoldsOneOf(f.EntryState, kTokens))
        return "EntryState holds " + Describe(f.EntryState) + ", not one of NESSUNO NUM OP NEG CE";
    if (!HoldsOneOf(f.PendingOperator, kSymbols))
        return "PendingOperator holds " + Describe(f.PendingOperator) + ", not one of ' ' + - X / = %";
    if (f.FractionEntry != 0 && f.FractionEntry != -1)
        return "FractionEntry is " + std::to_string(f.FractionEntry) + ", neither 0 nor -1";
    if (f.OperandCount < 0)
        return "OperandCount is negative: " + std::to_string(f.OperandCount);
    // With no entry under way, or no operator pending, the operand count must be back at 0.
    if (f.EntryState.Is(token::Nessuno) && f.OperandCount != 0)
        return "EntryState is NESSUNO but OperandCount is " + std::to_string(f.OperandCount);
    if (f.PendingOperator.Is(symbol::None) && f.OperandCount != 0)
        return "no operator is pending but OperandCount is " + std::to_string(f.OperandCount);

    if (!IsReadoutText(numbers, f.Readout))
        return "the readout " + Quoted(f.Readout) + " is neither a number text nor a lone minus sign";

    // Memory must parse as a 32-bit whole number and read back unchanged through FormatWhole, so
    // only its canonical spelling passes.
    const auto memory = numbers.ParseLong(f.Memory);
    if (!memory)
        return "the memory " + Quoted(f.Memory) + " is no whole number in the 32-bit range";
    if (NumberText::FormatWhole(*memory) != f.Memory)
        return "the memory " + Quoted(f.Memory) + " is not written as FormatWhole writes " +
               NumberText::FormatWhole(*memory);

    if (auto broken = CheckOperand(numbers, "FirstOperand", f.FirstOperand))
        return broken;
    if (auto broken = CheckOperand(numbers, "SecondOperand", f.SecondOperand))
        return broken;
    // CapturedReadout is either empty or a text some readout could show.
    if (f.CapturedReadout.kind() != TaggedValue::Kind::Empty &&
        (f.CapturedReadout.kind() != TaggedValue::Kind::Text ||
         !IsReadoutText(numbers, f.CapturedReadout.AsText(numbers))))
        return "CapturedReadout holds " + Describe(f.CapturedReadout) + ", which no readout ever showed";
    return std::nullopt;
}

std::optional<std::string> CheckKeyEffect(const KeypadEngine& engine, const KeypadFields& before, Key key,
                                          KeyOutcome outcome, std::size_t warningsShown)
{
    const KeypadFields& after = engine.Fields();
    const std::string keyName = "key " + std::string(KeyToken(key)) + ": ";
    // A key may show at most one warning, and must report Warned exactly when it showed one.
    if (warningsShown > 1)
        return keyName + "showed " + std::to_string(warningsShown) + " warnings";
    if ((outcome == KeyOutcome::Warned) != (warningsShown == 1))
        return keyName + (warningsShown == 1 ? "showed a warning but did not say so" : "said it warned but showed none");
    // A refused key must leave every field as it was, including the memory and the readout.
    if (outcome == KeyOutcome::Refused) {
        if (auto changed = FirstDifference(before, after))
            return keyName + "refused, yet " + *changed;
        return std::nullopt;
    }
    // An empty OperatorSymbol marks a key that is not an operator.
    if (outcome == KeyOutcome::Warned && OperatorSymbol(key).empty())
        return keyName + "warned, though only an operator key can";
    if (auto wrong = FirstDifference(ExpectedAfter(engine.Numbers(), before, after, key), after))
        return keyName + *wrong;
    return std::nullopt;
}

// Form_Load runs once here, so every checked sequence starts from the engine's loaded state.
CheckedKeypad::CheckedKeypad(const NumberText& numbers) : engine_(numbers, warnings_) { engine_.Form_Load(); }

std::optional<std::string> CheckedKeypad::Press(Key key)
{
    // The key is recorded before it is pressed, so KeysPressed() includes the key that breaks a
    // rule.
    keys_.push_back(key);
    const KeypadFields before = engine_.Fields();
    const std::size_t shownBefore = warnings_.shown;
    lastOutcome_ = calc::Press(engine_, key);
    // The warnings this key showed are the counter's growth across the press. Its effect is
    // checked before the invariants, so a wrong effect is reported first.
    if (auto broken = CheckKeyEffect(engine_, before, key, lastOutcome_, warnings_.shown - shownBefore))
        return broken;
    return CheckInvariants(engine_);
}

// A fresh keypad on each call, so replays never affect one another.
std::optional<BrokenRule> FirstBrokenRule(const NumberText& numbers, std::span<const Key> keys)
{
    CheckedKeypad keypad(numbers);
    for (const Key key : keys) {
        if (auto broken = keypad.Press(key))
            return BrokenRule{keypad.KeysPressed().size(), std::move(*broken)};
    }
    return std::nullopt;
}

std::vector<Key> ShrinkFailingKeys(const NumberText& numbers, std::vector<Key> keys, std::size_t maxReplays)
{
    std::size_t replays = 0;
    // True when the candidate fails; keys then becomes it, cut after its failing key.
    const auto tryKeys = [&](std::vector<Key> candidate) {
        ++replays;
        const auto broken = FirstBrokenRule(numbers, candidate);
        if (!broken)
            return false;
        candidate.resize(broken->keysPressed);
        keys = std::move(candidate);
        return true;
    };
    // This first replay also trims keys to end at the failing key.
    if (!tryKeys(keys))
        return keys; // nothing breaks: nothing to shrink
    // Removes ever smaller blocks: a 10-key failure tries blocks of 5, 2 and 1, and halving 1
    // gives 0, which ends the loop.
    for (std::size_t block = std::max<std::size_t>(keys.size() / 2, 1); block >= 1; block /= 2) {
        // at advances only when removing the block makes the failure go away; when it still fails,
        // keys has shrunk and the same position is tried again. Once replays reach maxReplays,
        // every remaining inner loop does nothing.
        for (std::size_t at = 0; at + block <= keys.size() && replays < maxReplays;) {
            std::vector<Key> candidate;
            candidate.reserve(keys.size() - block);
            candidate.insert(candidate.end(), keys.begin(), keys.begin() + static_cast<std::ptrdiff_t>(at));
            candidate.insert(candidate.end(), keys.begin() + static_cast<std::ptrdiff_t>(at + block), keys.end());
            if (!tryKeys(std::move(candidate)))
                at += block;
        }
    }
    return keys;
}

std::string KeyTokens(std::span<const Key> keys)
{
    std::string out;
    for (const Key key : keys) {
        if (!out.empty())
            out += ' ';
        // Tokens are separated by single spaces, with none leading or trailing.
        out += KeyToken(key);
    }
    return out;
}

} // namespace calc
