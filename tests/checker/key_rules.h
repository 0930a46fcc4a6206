// The rules of the keys, written out a second time on the test side: what
// must hold of the engine's fields after every key, and what one key must
// have done, worked out anew from the fields before it. The checks return a
// description of the first thing found broken, naming the field and the text
// or value that broke the rule. CheckedKeypad (checked_keypad.h) runs them
// after every key of the property test and the fuzzer. Standard C++ only, so
// the fuzzer builds them without GoogleTest.
#pragma once

#include "engine/keypad_engine.h"

#include <cstddef>
#include <optional>
#include <string>

namespace calc::test {

// The fields of any engine, fresh or after any keys:
// - EntryState and PendingOperator hold one of their enumerators;
//   OperandCount is not negative;
// - with nothing keyed since the reset (EntryState None), or no operator
//   pending, no operand has been taken;
// - the readout text is a number text (of any size, even beyond the double
//   range) or a lone minus sign;
// - the memory text is a whole number in the 32-bit range, exactly as
//   FormatWhole writes it;
// - an operand held as text is a number the engine can read, one held as a
//   double is finite; CapturedReadout is empty, a lone minus sign or a
//   number the engine can read (a number beyond the double range never
//   gets past an operator key).
[[nodiscard]] std::optional<std::string> CheckInvariants(const NumberText& numbers, const KeypadFields& fields);

// What one key may have done, given the fields before and after it, the
// key, its outcome and how many warnings it showed:
// - a refused key changed nothing at all and showed nothing;
// - a key warned exactly when it showed one warning, and only an operator
//   key can;
// - the key was refused exactly when the rules of the keys, worked out anew
//   from the fields before it, say it cannot complete (a readout or memory
//   that is no number for it, a memory sum beyond the 32-bit range, a
//   result beyond the double range, a divisor too small for a double but
//   not zero);
// - otherwise it left every field exactly as those rules say: the readout a
//   digit or the decimal point builds, an evaluation's result and the
//   readout FormatDouble makes of it, the hundredth of the percent key, the
//   exact 32-bit sum after M+ or M-, the fresh state after C, and so on; and
//   it warned exactly when those rules divide by a true zero.
// Nothing of the engine's own code is asked: the two must agree.
[[nodiscard]] std::optional<std::string> CheckKeyEffect(const NumberText& numbers, const KeypadFields& before,
                                                        const KeypadFields& after, Key key, KeyOutcome outcome,
                                                        std::size_t warningsShown);

// The first field in which two states differ, as "<field> is <actual> where
// <expected> was due"; nullopt when they are equal.
[[nodiscard]] std::optional<std::string> FirstDifference(const KeypadFields& expected, const KeypadFields& actual);

// A field's value in words, for failure messages: "empty", "integer 0",
// "text '12,'", "double 15".
[[nodiscard]] std::string Describe(const TaggedValue& value);

} // namespace calc::test
