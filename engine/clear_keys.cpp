// The clear keys: C clears everything but the memory, AC only the number
// being keyed.
#include "keypad_engine.h"

namespace calc {

bool KeypadEngine::ClearAll()
{
    f_.Readout = numbers_.FormatZero("0,");
    f_.FirstOperand = TaggedValue::Integer(0);
    f_.SecondOperand = TaggedValue::Integer(0);
    Reset();
    return true;
}

bool KeypadEngine::ClearEntry()
{
    f_.Readout = numbers_.FormatZero("0,");
    f_.FractionEntry = false;
    f_.EntryState = Entry::Cleared;
    return true;
}

} // namespace calc
