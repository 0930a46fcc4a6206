// The clear keys: C clears everything but the memory, AC only the number
// being keyed.
#include "keypad_engine.h"

namespace calc {

bool KeypadEngine::ClearAll()
{
    fields_.FirstOperand = TaggedValue::Integer(0);
    fields_.SecondOperand = TaggedValue::Integer(0);
    Reset(); // which shows "0," too
    return true;
}

bool KeypadEngine::ClearEntry()
{
    fields_.Readout = numbers_.FormatZero("0,");
    fields_.FractionEntry = false;
    fields_.EntryState = Entry::Cleared;
    return true;
}

} // namespace calc
