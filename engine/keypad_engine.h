// KeypadEngine: the calculator's state and one operation per key. The number
// being keyed lives only as the readout text; operands are taken from that
// text and converted when an evaluation needs them. The memory register is
// the memory text, a whole number. The window calls the key operations and
// mirrors the two texts after each one; the engine knows nothing of screens.
#pragma once

#include "engine/keys.h"
#include "engine/tagged_value.h"
#include "platform/number_text.h"
#include "platform/warning_service.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace calc {

// What the last key left behind.
enum class Entry : std::uint8_t {
    None,     // nothing keyed since the reset
    Number,   // a number is being keyed
    Operator, // an operator or percent was applied
    Sign,     // a minus sign waits for its number
    Cleared,  // the entry was cleared (AC)
};

// The operator waiting for the next evaluation.
enum class Operator : std::uint8_t {
    None,    // none since the reset
    Plus,    // +
    Minus,   // -
    Times,   // X
    Divide,  // /
    Equals,  // =: the next evaluation takes the second operand as it is
    Percent, // %: the next evaluation multiplies
};

inline constexpr std::string_view kDivideByZeroMessage = "Impossibile dividere per zero";
inline constexpr std::string_view kWarningTitle = "Calcolatrice";

// Everything a key can change. Copied whole before each key, so a key that
// cannot complete puts it back exactly as it was.
struct KeypadFields {
    TaggedValue FirstOperand;                  // the accumulator: the left operand as keyed, then each result
    TaggedValue SecondOperand;                 // the right operand of the latest evaluation (a readout text)
    bool FractionEntry = false;                // true while digits go after the decimal separator
    std::int16_t OperandCount = 0;             // operands taken since the last evaluation or reset; may pass 2
    Entry EntryState = Entry::None;            // what the last key left behind
    Operator PendingOperator = Operator::None; // what the next evaluation applies
    TaggedValue CapturedReadout;               // the readout text when the latest operator key was pressed
    std::string Readout = "0.";                // the display text, the number being keyed included
    std::string Memory = "0";                  // the memory register, always a whole number

    friend bool operator==(const KeypadFields&, const KeypadFields&) = default;
};

class KeypadEngine {
public:
    // A fresh engine, reset.
    KeypadEngine(const NumberText& numbers, WarningService& warnings);

    // The state a fresh engine starts in; also the last step of the full
    // clear. The operands and the memory are left as they are.
    void Reset();

    // Presses a key: runs its operation below.
    KeyOutcome Press(Key key);

    // One operation per key, each run as a whole or not at all.
    KeyOutcome Number_Click(std::int16_t digit); // digit keys 0-9
    KeyOutcome Decimal_Click();                  // decimal point
    KeyOutcome Operator_Click(Operator key);     // / + - X =; None and Percent are refused
    KeyOutcome Percent_Click();                  // %
    KeyOutcome Cancel_Click();                   // C: full clear
    KeyOutcome CancelEntry_Click();              // AC: clear entry
    KeyOutcome MemoryPlus_Click();               // M+
    KeyOutcome MemoryMinus_Click();              // M-
    KeyOutcome MemoryRecall_Click();             // MR
    KeyOutcome MemoryClear_Click();              // MC

    [[nodiscard]] const std::string& ReadoutText() const { return f_.Readout; }
    [[nodiscard]] const std::string& MemoryText() const { return f_.Memory; }
    [[nodiscard]] const KeypadFields& Fields() const { return f_; }

private:
    // A key's body: returns false when it cannot complete. A key pressed
    // while another is still running (from inside the modal warning, say)
    // is refused without running.
    template <class Body> KeyOutcome RunKey(Body body);

    // entry_keys.cpp
    bool EnterDigit(std::int16_t digit);
    bool EnterDecimal();
    void PutMinusInFront();
    // operator_keys.cpp
    bool ApplyOperator(Operator key);
    bool Evaluate();
    bool ApplyPercent();
    void CountOperand();
    // The readout taken as an operand must be a number the engine can read
    // (a lone minus sign is none).
    [[nodiscard]] bool ReadoutIsOperand() const;
    // memory_keys.cpp
    bool AddToMemory(int sign);
    bool RecallMemory();
    bool ClearMemory();
    // clear_keys.cpp
    bool ClearAll();
    bool ClearEntry();

    const NumberText& numbers_;
    WarningService& warnings_;
    KeypadFields f_;
    bool warned_ = false;
    bool running_ = false; // a key is running: no other may start
};

} // namespace calc
