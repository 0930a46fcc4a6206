// The reset and the guard every key runs through; the bodies of the keys are
// in entry_keys.cpp, operator_keys.cpp and clear_memory_keys.cpp.
#include "keypad_engine.h"

#include <limits>

namespace calc {

KeypadEngine::KeypadEngine(const NumberText& numbers, WarningService& warnings)
    : numbers_(numbers), warnings_(warnings)
{
    Reset();
}

void KeypadEngine::Reset()
{
    f_.FractionEntry = 0;
    f_.OperandCount = 0;
    f_.EntryState = TaggedValue::Text(std::string(token::Nessuno));
    f_.PendingOperator = TaggedValue::Text(std::string(symbol::None));
    f_.Readout = numbers_.FormatZero("0,");
}

template <class Body> KeyOutcome KeypadEngine::RunKey(Body body)
{
    // The division-by-zero warning runs an event loop of its own in the
    // middle of the = key; a key reaching the engine from there (a screen
    // reader's action, say) would work on fields the running key has half
    // changed. It is refused before it touches anything, warned_ included.
    if (running_)
        return KeyOutcome::Refused;
    struct Running {
        bool& flag;
        explicit Running(bool& f) : flag(f) { flag = true; }
        ~Running() { flag = false; }
        Running(const Running&) = delete;
        Running& operator=(const Running&) = delete;
    } running(running_);

    KeypadFields before = f_;
    warned_ = false;
    if (!body()) {
        f_ = std::move(before);
        return KeyOutcome::Refused;
    }
    return warned_ ? KeyOutcome::Warned : KeyOutcome::Done;
}

KeyOutcome KeypadEngine::Press(Key key)
{
    if (key <= Key::Digit9)
        return Number_Click(static_cast<std::int16_t>(key));
    switch (key) {
    case Key::Decimal: return Decimal_Click();
    case Key::Divide:
    case Key::Plus:
    case Key::Minus:
    case Key::Times:
    case Key::Equals: return Operator_Click(OperatorSymbol(key));
    case Key::Percent: return Percent_Click();
    case Key::Cancel: return Cancel_Click();
    case Key::CancelEntry: return CancelEntry_Click();
    case Key::MemoryPlus: return MemoryPlus_Click();
    case Key::MemoryMinus: return MemoryMinus_Click();
    case Key::MemoryRecall: return MemoryRecall_Click();
    case Key::MemoryClear: return MemoryClear_Click();
    default: return KeyOutcome::Refused;
    }
}

KeyOutcome KeypadEngine::Number_Click(std::int16_t digit)
{
    return RunKey([&] { return EnterDigit(digit); });
}

KeyOutcome KeypadEngine::Decimal_Click()
{
    return RunKey([&] { return EnterDecimal(); });
}

KeyOutcome KeypadEngine::Operator_Click(std::string_view symbol)
{
    return RunKey([&] { return ApplyOperator(symbol); });
}

KeyOutcome KeypadEngine::Percent_Click()
{
    return RunKey([&] { return ApplyPercent(); });
}

KeyOutcome KeypadEngine::Cancel_Click()
{
    return RunKey([&] {
        f_.Readout = numbers_.FormatZero("0,");
        f_.FirstOperand = TaggedValue::Integer(0);
        f_.SecondOperand = TaggedValue::Integer(0);
        Reset();
        return true;
    });
}

KeyOutcome KeypadEngine::CancelEntry_Click()
{
    return RunKey([&] {
        f_.Readout = numbers_.FormatZero("0,");
        f_.FractionEntry = 0;
        f_.EntryState = TaggedValue::Text(std::string(token::Ce));
        return true;
    });
}

KeyOutcome KeypadEngine::MemoryPlus_Click()
{
    return RunKey([&] { return AddToMemory(+1); });
}

KeyOutcome KeypadEngine::MemoryMinus_Click()
{
    return RunKey([&] { return AddToMemory(-1); });
}

KeyOutcome KeypadEngine::MemoryRecall_Click()
{
    return RunKey([&] {
        f_.Readout = f_.Memory;
        return true;
    });
}

KeyOutcome KeypadEngine::MemoryClear_Click()
{
    return RunKey([&] {
        f_.Memory = NumberText::FormatWhole(0);
        return true;
    });
}

void KeypadEngine::CountOperand()
{
    // Past 2 the count only means "evaluate nothing until the full clear";
    // it stops at the top instead of wrapping round to 0, 1 and 2 again.
    if (f_.OperandCount < std::numeric_limits<std::int16_t>::max())
        ++f_.OperandCount;
}

void KeypadEngine::PutMinusInFront()
{
    std::string signed_;
    signed_.reserve(f_.Readout.size() + 1);
    signed_ += '-';
    signed_ += f_.Readout;
    f_.Readout = std::move(signed_);
}

bool KeypadEngine::ReadoutIsOperand() const
{
    return numbers_.ParseDouble(f_.Readout).has_value();
}

} // namespace calc
