// CheckedKeypad: an engine whose every key is checked against the rules of
// key_rules.h, as the property test and the fuzzer press keys; and the
// helpers that replay keys on a fresh one and shorten a failing sequence.
#pragma once

#include "engine/keypad_engine.h"
#include "support/recording_warnings.h"

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace calc::test {

// One fresh engine whose every key is checked. Warnings are counted, never
// shown; inside each one another key is pressed, which must be refused and
// change nothing (no key runs while another is running). The keys pressed
// are kept for the failure message.
class CheckedKeypad {
public:
    // `numbers` must outlive the keypad.
    explicit CheckedKeypad(const NumberText& numbers);
    CheckedKeypad(const CheckedKeypad&) = delete;
    CheckedKeypad& operator=(const CheckedKeypad&) = delete;

    // Presses the key, then checks the key pressed inside a warning, the
    // warning's text, CheckKeyEffect and CheckInvariants; returns the first
    // broken rule.
    [[nodiscard]] std::optional<std::string> PressAndCheck(Key key);

    [[nodiscard]] const KeypadEngine& Engine() const { return engine_; }
    [[nodiscard]] const std::vector<Key>& KeysPressed() const { return keys_; }
    [[nodiscard]] std::size_t WarningsShown() const { return warnings_.count; }
    [[nodiscard]] KeyOutcome LastOutcome() const { return lastOutcome_; }

private:
    // Runs while a warning is up: presses a different key each time.
    void PressInsideTheWarning();

    const NumberText& numbers_;
    RecordingWarnings warnings_;
    KeypadEngine engine_;
    std::vector<Key> keys_;
    KeyOutcome lastOutcome_ = KeyOutcome::Done;
    std::optional<std::string> pressedInside_; // what the key pressed inside the warning broke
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

} // namespace calc::test
