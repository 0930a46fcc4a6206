// The reset, the transaction every key runs in, and the dispatch of each key
// to its operation, which is in entry_keys.cpp (digits, decimal point),
// operator_keys.cpp (operators, percent), memory_keys.cpp (M+ M- MR MC) or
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
    fields_.FractionEntry = false;
    fields_.OperandCount = 0;
    fields_.EntryState = Entry::None;
    fields_.PendingOperator = Operator::None;
    fields_.Readout = numbers_.FormatZero("0,");
}

template <class Operation> KeyOutcome KeypadEngine::RunKey(Operation operation)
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

    KeypadFields before = fields_;
    warned_ = false;
    if (!operation()) {
        fields_ = std::move(before);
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
    case Key::Digit9: return RunKey([&] { return EnterDigit(static_cast<int>(key)); });
    case Key::Decimal: return RunKey([&] { return EnterDecimal(); });
    case Key::Divide: return RunKey([&] { return ApplyOperator(Operator::Divide); });
    case Key::Plus: return RunKey([&] { return ApplyOperator(Operator::Plus); });
    case Key::Minus: return RunKey([&] { return ApplyOperator(Operator::Minus); });
    case Key::Times: return RunKey([&] { return ApplyOperator(Operator::Times); });
    case Key::Equals: return RunKey([&] { return ApplyOperator(Operator::Equals); });
    case Key::Percent: return RunKey([&] { return ApplyPercent(); });
    case Key::Cancel: return RunKey([&] { return ClearAll(); });
    case Key::CancelEntry: return RunKey([&] { return ClearEntry(); });
    case Key::MemoryPlus: return RunKey([&] { return AddToMemory(+1); });
    case Key::MemoryMinus: return RunKey([&] { return AddToMemory(-1); });
    case Key::MemoryRecall: return RunKey([&] { return RecallMemory(); });
    case Key::MemoryClear: return RunKey([&] { return ClearMemory(); });
    }
    return KeyOutcome::Refused; // a value that names no key of the keypad
}

} // namespace calc
