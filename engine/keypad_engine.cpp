// The reset, the transaction every key runs in, and the dispatch of the keys
// to their bodies, which are in entry_keys.cpp (digits, decimal point),
// operator_keys.cpp (operators, percent), memory_keys.cpp (M+ M- MR MC) and
// clear_keys.cpp (C, AC).
#include "keypad_engine.h"

namespace calc {

KeypadEngine::KeypadEngine(const NumberText& numbers, WarningService& warnings)
    : numbers_(numbers), warnings_(warnings)
{
    Reset();
}

void KeypadEngine::Reset()
{
    f_.FractionEntry = false;
    f_.OperandCount = 0;
    f_.EntryState = Entry::None;
    f_.PendingOperator = Operator::None;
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
    case Key::Digit9: return Number_Click(static_cast<std::int16_t>(key));
    case Key::Decimal: return Decimal_Click();
    case Key::Divide: return Operator_Click(Operator::Divide);
    case Key::Plus: return Operator_Click(Operator::Plus);
    case Key::Minus: return Operator_Click(Operator::Minus);
    case Key::Times: return Operator_Click(Operator::Times);
    case Key::Equals: return Operator_Click(Operator::Equals);
    case Key::Percent: return Percent_Click();
    case Key::Cancel: return Cancel_Click();
    case Key::CancelEntry: return CancelEntry_Click();
    case Key::MemoryPlus: return MemoryPlus_Click();
    case Key::MemoryMinus: return MemoryMinus_Click();
    case Key::MemoryRecall: return MemoryRecall_Click();
    case Key::MemoryClear: return MemoryClear_Click();
    }
    return KeyOutcome::Refused; // no key of the keypad
}

KeyOutcome KeypadEngine::Number_Click(std::int16_t digit)
{
    return RunKey([&] { return EnterDigit(digit); });
}

KeyOutcome KeypadEngine::Decimal_Click()
{
    return RunKey([&] { return EnterDecimal(); });
}

KeyOutcome KeypadEngine::Operator_Click(Operator key)
{
    return RunKey([&] { return ApplyOperator(key); });
}

KeyOutcome KeypadEngine::Percent_Click()
{
    return RunKey([&] { return ApplyPercent(); });
}

KeyOutcome KeypadEngine::Cancel_Click()
{
    return RunKey([&] { return ClearAll(); });
}

KeyOutcome KeypadEngine::CancelEntry_Click()
{
    return RunKey([&] { return ClearEntry(); });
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
    return RunKey([&] { return RecallMemory(); });
}

KeyOutcome KeypadEngine::MemoryClear_Click()
{
    return RunKey([&] { return ClearMemory(); });
}

} // namespace calc
