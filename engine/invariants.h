// What must hold of the keypad engine after every key, as checks that return
// a description of the first thing found broken. The property test and the
// fuzzer press keys through Press() and run these after each one; a failure
// message names the field and the text or value that broke the rule.
// Standard C++ only, like the rest of the engine.
#pragma once

#include "engine/keypad_engine.h"

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace calc {

// The state of an engine that has been reset at least once:
// - EntryState holds one of the five tokens, PendingOperator one of the
//   seven symbols; FractionEntry is 0 or -1; OperandCount is not negative;
// - with nothing keyed since the reset (EntryState "NESSUNO"), or no
//   operator pending (" "), no operand has been taken;
// - the readout text is a number text (of any size, even beyond the double
//   range) or a lone minus sign;
// - the memory text is a whole number in the 32-bit range, exactly as
//   FormatWhole writes it;
// - an operand held as text is a number the engine can read, one held as a
//   double is finite; CapturedReadout is empty, a lone minus sign or a
//   number the engine can read (a number beyond the double range never
//   gets past an operator key).
[[nodiscard]] std::optional<std::string> CheckInvariants(const KeypadEngine& engine);

// What one key may have done, given the fields before it, the key, its
// outcome and how many warnings it showed (the engine holds the fields after
// it):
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
// The rules are written out here a second time, not taken from the engine,
// so that the two must agree.
[[nodiscard]] std::optional<std::string> CheckKeyEffect(const KeypadEngine& engine, const KeypadFields& before,
                                                        Key key, KeyOutcome outcome, std::size_t warningsShown);

// One engine, reset at construction, whose every key is checked: the
// property test and the fuzzer press keys through it. Warnings are counted,
// never shown; inside each one another key is pressed, which must be
// refused and change nothing (no key runs while another is running). The
// keys pressed are kept for the failure message.
class CheckedKeypad {
public:
    // `numbers` must outlive the keypad.
    explicit CheckedKeypad(const NumberText& numbers);
    CheckedKeypad(const CheckedKeypad&) = delete;
    CheckedKeypad& operator=(const CheckedKeypad&) = delete;

    // Presses the key, then checks the key pressed inside a warning, and
    // runs CheckKeyEffect and CheckInvariants; returns the first broken rule.
    [[nodiscard]] std::optional<std::string> Press(Key key);

    [[nodiscard]] const KeypadEngine& Engine() const { return engine_; }
    [[nodiscard]] const std::vector<Key>& KeysPressed() const { return keys_; }
    [[nodiscard]] std::size_t WarningsShown() const { return warnings_.shown; }
    [[nodiscard]] KeyOutcome LastOutcome() const { return lastOutcome_; }

private:
    class CountingWarnings final : public WarningService {
    public:
        void ShowWarning(std::string_view message, std::string_view title) override;
        std::size_t shown = 0;
        KeypadEngine* engine = nullptr;           // pressed from inside the warning
        std::optional<std::string> pressedInside; // what that key broke
    };
    CountingWarnings warnings_;
    KeypadEngine engine_;
    std::vector<Key> keys_;
    KeyOutcome lastOutcome_ = KeyOutcome::Done;
};

// Presses the keys on a fresh CheckedKeypad; returns how many were pressed
// when a rule broke (the failing key included) and the rule, or nullopt.
struct BrokenRule {
    std::size_t keysPressed = 0;
    std::string rule;
};
[[nodiscard]] std::optional<BrokenRule> FirstBrokenRule(const NumberText& numbers, std::span<const Key> keys);

// A shorter sequence that still breaks a rule, from keys that break one:
// cut after the failing key, then blocks of keys and single keys left out
// wherever the rest still fails. Replays at most `maxReplays` sequences.
[[nodiscard]] std::vector<Key> ShrinkFailingKeys(const NumberText& numbers, std::vector<Key> keys,
                                                 std::size_t maxReplays = 20000);

// The keys as space-separated tokens, ready for keypad-replay.
[[nodiscard]] std::string KeyTokens(std::span<const Key> keys);

// A field's value in words, for failure messages: "empty", "integer 0",
// "text '12,'", "double 15".
[[nodiscard]] std::string Describe(const TaggedValue& value);

} // namespace calc
