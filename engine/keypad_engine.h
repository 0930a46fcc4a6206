// KeypadEngine: the calculator's state and one operation per key. The number
// being keyed lives only as the readout text; operands are taken from that
// text and converted when an evaluation needs them. The memory register is
// the memory text, a whole number. The window calls Press for each key and
// mirrors the two texts after it; the engine knows nothing of screens.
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
// cannot complete puts it back exactly as it was. The names are the
// calculator's own words for its state, the same in the tests and the rule
// checker.
struct KeypadFields {
    TaggedValue FirstOperand;                  // the accumulator: the left operand as keyed, then each result
    TaggedValue SecondOperand;                 // the right operand of the latest evaluation (a readout text)
    bool FractionEntry = false;                // true while digits go after the decimal separator
    std::int16_t OperandCount = 0;             // operands taken since the last evaluation or reset; may pass 2
    Entry EntryState = Entry::None;            // what the last key left behind
    Operator PendingOperator = Operator::None; // what the next evaluation applies
    TaggedValue CapturedReadout;               // the readout text when the latest operator key was pressed
    std::string Readout;                       // the display text, the number being keyed included (the reset writes "0,")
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

    // Presses a key: runs its operation, below, as a whole or not at all.
    KeyOutcome Press(Key key);

    [[nodiscard]] const std::string& ReadoutText() const { return fields_.Readout; }
    [[nodiscard]] const std::string& MemoryText() const { return fields_.Memory; }
    [[nodiscard]] const KeypadFields& Fields() const { return fields_; }

private:
    // Runs a key's operation: refused, with every field put back, when the
    // operation returns false; refused without running while another key is
    // still running (from inside the modal warning, say).
    template <class Operation> KeyOutcome RunKey(Operation operation);

    // One operation per key; each returns false when it cannot complete.
    // entry_keys.cpp
    bool EnterDigit(int digit); // 0-9
    bool EnterDecimal();        // .
    void PutMinusInFront();
    // operator_keys.cpp
    bool ApplyOperator(Operator op); // / + - X =
    bool Evaluate();
    bool ApplyPercent(); // %
    void CountOperand();
    // The readout taken as an operand must be a number the engine can read
    // (a lone minus sign is none).
    [[nodiscard]] bool ReadoutIsOperand() const;
    // memory_keys.cpp
    bool AddToMemory(int sign); // M+ (+1) and M- (-1)
    bool RecallMemory();        // MR
    bool ClearMemory();         // MC
    // clear_keys.cpp
    bool ClearAll();   // C
    bool ClearEntry(); // AC

    const NumberText& numbers_;
    WarningService& warnings_;
    KeypadFields fields_;
    bool warned_ = false;  // the running key showed the warning
    bool running_ = false; // a key is running: no other may start
};

} // namespace calc
