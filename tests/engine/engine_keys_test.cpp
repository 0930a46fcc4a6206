// Key sequences through the engine, from a fresh reset each time: the readout
// (and the memory where it matters) after the last key.
#include "support/engine_fixture.h"

#include <gtest/gtest.h>

namespace calc::test {
namespace {

// Each token is followed by one space, so the result can be joined to more tokens: Repeat("9", 3)
// gives "9 9 9 ". A count of zero or less gives an empty string.
std::string Repeat(const char* token, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i)
        (out += token) += ' ';
    return out;
}

// 400 nines as a whole number is far above the largest double, about 1.8E+308.
const std::string kHugeNumber = Repeat("9", 400);           // beyond the double range
// A 1 and 300 zeros; multiplying it by itself gives 1E+600, which is beyond the double range and
// is refused at the "=" key.
const std::string kTenTo300 = "1 " + Repeat("0", 300);       // 1E+300
// The digits of 2147483647, the top of the 32-bit range, with no memory key after them.
const std::string kIntMax = "2 1 4 7 4 8 3 6 4 7 ";
// Unlike the other texts, this one ends without a space, so each row puts its own space before the
// next key.
const std::string kTooSmall = ". " + Repeat("0", 400) + "1"; // '0,00...01': not zero, below the double range
// Trace: 2147483647 M- sets the memory to -2147483647. C clears the calculation and keeps the
// memory. 1 M- then brings it to -2147483648. The last C leaves a fresh readout for the row's own
// keys.
const std::string kIntMinInMemory = kIntMax + "M- C 1 M- C "; // the memory at -2147483648

// One table row: the keys from a fresh engine and the readout expected after the last one.
struct Row {
    const char* name;
    std::string keys;
    const char* readout;
    const char* memory = nullptr; // unchecked when null
};

// GoogleTest prints a parameter through a PrintTo declared beside its type. Rows with runs of
// hundreds of digits would otherwise flood the failure output.
void PrintTo(const Row& row, std::ostream* os)
{
    constexpr std::size_t kShown = 60; // runs of hundreds of digits are cut short
    *os << row.keys.substr(0, kShown) << (row.keys.size() > kShown ? "..." : "");
}

class KeySequence : public ::testing::TestWithParam<Row> {};

TEST_P(KeySequence, ShowsTheExpectedTexts)
{
    // Every row gets its own EngineRig, so no state carries over from one row to the next.
    const Row& row = GetParam();
    EngineRig rig;
    rig.PressTokens(row.keys);
    EXPECT_EQ(rig.engine.ReadoutText(), row.readout) << "keys: " << row.keys;
    if (row.memory != nullptr) {
        EXPECT_EQ(rig.engine.MemoryText(), row.memory) << "keys: " << row.keys;
    }
}

// The row name becomes the last part of the test name, so names must stay unique within a group
// and hold only letters and digits.
std::string RowName(const ::testing::TestParamInfo<Row>& info) { return info.param.name; }

// Each group instantiates the same suite under its own prefix, giving names such as
// Chaining/KeySequence.ShowsTheExpectedTexts/SimpleSum.
#define KEY_TABLE(group, ...) \
    INSTANTIATE_TEST_SUITE_P(group, KeySequence, ::testing::Values(__VA_ARGS__), RowName)

// The default rig uses a comma separator. A whole number still being keyed shows the separator
// last ("12,"), while an evaluated result such as "7" shows none.
KEY_TABLE(Entry,
          Row{"FirstReadoutAfterReset", "", "0,", "0"},
          Row{"DigitsGoBeforeTheSeparator", "1 2", "12,"},
          Row{"LeadingZerosStay", "0 5", "05,"},
          Row{"FractionDigitsGoAfterIt", "1 2 . 5 0", "12,50"},
          Row{"DecimalPointFirst", ". 5", "0,5"},
          Row{"SecondDecimalPointChangesNothing", "1 . 5 . 2", "1,52"},
          Row{"SignThenDigits", "- 4 2", "-42,"},
          Row{"SignThenDecimalPoint", "- . 5", "-0,5"},
          Row{"FractionAfterRecallGoesOnTheEnd", "1 5 M+ 9 MR . 3", "153"},
          Row{"DecimalPointAfterAnOperator", "3 + . 5 =", "3,5"},
          Row{"DecimalPointAfterClearEntry", "3 + 4 AC . 5 =", "3,5"});

// Each operator key evaluates the pending operation from left to right. For example, in "2 + 3 X 4
// =" the X key makes 5 and "=" makes 20. For 99999999 X 99999999 = 9999999800000001, the result
// rounds to fifteen digits and drops its trailing zeros, giving 9,9999998E+15.
KEY_TABLE(Chaining,
          Row{"SimpleSum", "3 + 4 =", "7"},
          Row{"LeftToRight", "2 + 3 + 4 =", "9"},
          Row{"IntermediateResultShown", "2 + 3 +", "5"},
          Row{"NoPrecedence", "2 + 3 X 4 =", "20"},
          Row{"OperatorAfterEqualsContinues", "3 + 4 = X 2 =", "14"},
          Row{"NumberAfterEqualsStartsAfresh", "3 + 4 = 1 0 + 1 =", "11"},
          Row{"EqualsReplacesPendingOperator", "3 + =", "3,"},
          Row{"RepeatedEqualsChangesNothing", "3 + 4 = =", "7"},
          Row{"FractionResult", "1 0 / 4 =", "2,5"},
          Row{"FifteenDigitQuotient", "1 0 / 3 =", "3,33333333333333"},
          Row{"NoBinaryNoise", ". 1 + . 2 =", "0,3"},
          Row{"ExponentForm", "9 9 9 9 9 9 9 9 X 9 9 9 9 9 9 9 9 =", "9,9999998E+15"});

KEY_TABLE(MinusAsSign,
          Row{"AfterEqualsMinusIsAnOperator", "3 + 4 = - 2 =", "5"},
          Row{"AfterAnOperatorMinusIsASign", "3 X -", "-"},
          Row{"SignedSecondOperand", "3 X - 2 =", "-6"},
          Row{"SignOfTheFirstNumberShown", "-", "-0,"},
          Row{"SignedFirstOperand", "- 3 X 2 =", "-6"},
          Row{"AfterANumberMinusSubtracts", "5 - 2 =", "3"},
          Row{"NegativeZeroShownAsZero", "3 X - . =", "0"},
          Row{"SignAfterAnotherOperatorAtTheStart", "X - 5 X 2 =", "-10"},
          Row{"SignAfterClearEntryAtTheStart", "AC - 5 X 2 =", "-10"},
          Row{"SignAfterClearEntryTakesTheClearedZeroFirst", "3 X 4 AC - 2 =", "0"},
          Row{"OperatorWhileASignWaitsLeavesThePendingOne", "3 X - + 2 =", "-6"});

// Each operator with a negative second operand, and with both negative;
// no two operands of the same size, so a lost sign shows.
KEY_TABLE(NegativeOperands,
          Row{"PlusNegativeSecond", "7 + - 2 =", "5"},
          Row{"PlusBothNegative", "- 7 + - 2 =", "-9"},
          Row{"MinusNegativeSecond", "7 - - 2 =", "9"},
          Row{"MinusBothNegative", "- 7 - - 2 =", "-5"},
          Row{"TimesNegativeSecond", "7 X - 2 =", "-14"},
          Row{"TimesBothNegative", "- 7 X - 2 =", "14"},
          Row{"DivideNegativeSecond", "7 / - 2 =", "-3,5"},
          Row{"DivideBothNegative", "- 7 / - 2 =", "3,5"});

// A keyed number too small for a double is the tiny value it is, which
// doubles round to 0, everywhere but as a divisor (see the refused keys).
KEY_TABLE(TooSmallForADouble,
          Row{"Times", "6 X " + kTooSmall + " =", "0"},
          Row{"Plus", "6 + " + kTooSmall + " =", "6"},
          Row{"Dividend", kTooSmall + " / 6 =", "0"},
          Row{"Percent", "- " + kTooSmall + " %", "0"});

// Percent takes the hundredth of the readout and makes the pending operator a multiplication: 200
// + 10 % shows 0,1, and "=" gives 200 X 0,1 = 20. A second % takes the hundredth again (0,001) and
// raises the operand count past two. From then on no key evaluates until C.
KEY_TABLE(Percent,
          Row{"ShowsTheHundredth", "2 0 0 X 1 0 %", "0,1"},
          Row{"OfANegativeNumberKeepsItsSign", "2 0 0 X - 5 %", "-0,05"},
          Row{"ReplacesTimes", "2 0 0 X 1 0 % =", "20"},
          Row{"AlwaysMultiplies", "2 0 0 + 1 0 % =", "20"},
          Row{"TwiceTakesTheCountPastTwo", "2 0 0 X 1 0 % % =", "0,001"},
          Row{"PastTwoNothingEvaluatesUntilClear", "2 0 0 X 1 0 % % = 5 + 5 =", "5,"},
          Row{"EmptyAccumulatorCountsAsZero", "% 5 =", "0"},
          Row{"OfAReadoutInExponentForm", "1 / 1 0 0 0 0 0 = %", "1E-07"});

// AC clears only the number being keyed. C drops the operands and the pending operator but keeps
// the memory.
KEY_TABLE(Clears,
          Row{"ClearEntryKeepsTheCalculation", "3 + 4 AC 5 =", "8"},
          Row{"OperatorAfterClearEntryTakesZero", "3 + 4 AC =", "0,"},
          Row{"FullClearDropsTheCalculation", "3 + 4 C 2 =", "2,"},
          Row{"FullClearKeepsTheMemory", "5 M+ C MR", "5", "5"},
          Row{"FullClearEndsTheCountPastTwo", "2 0 0 X 1 0 % % C 2 + 3 =", "5"});

// The readout is rounded half to even before it reaches the memory: 2,5 gives 2, 3,5 gives 4, and
// -3,5 gives -4, so M- adds 4. In the last row, MR replaces the keyed 0, so 2 X -2147483648 gives
// -4294967296 while the memory stays where it was.
KEY_TABLE(Memory,
          Row{"AddRoundsHalfToEven", "2 . 5 M+", "2,5", "2"},
          Row{"AddRoundsHalfUpToEven", "3 . 5 M+", "3,5", "4"},
          Row{"AddRoundsDown", ". 4 M+", "0,4", "0"},
          Row{"AddSubtractRecall", "MC 7 M+ C 2 M- MR", "5", "5"},
          Row{"MemoryKeyLeavesTheNumberOpen", "7 M+ 2", "72,", "7"},
          Row{"RecallAfterClearIsNoOperand", "5 M+ C MR + 3 =", "3,"},
          Row{"RecallReplacesFirstOperand", "5 M+ C 3 + MR =", "5"},
          Row{"RecallWhileKeyingIsTheSecondOperand", "5 M+ C 3 + 1 MR =", "8"},
          Row{"ClearMemory", "5 M+ MC MR", "0", "0"},
          Row{"NegativeMemory", "4 M- MR", "-4", "-4"},
          Row{"SubtractRoundsHalfToEven", "2 . 5 M-", "2,5", "-2"},
          Row{"SubtractRoundsHalfUpToEven", "3 . 5 M-", "3,5", "-4"},
          Row{"SubtractANegativeHalf", "- 3 . 5 M-", "-3,5", "4"},
          Row{"ReachesTheBottomOfItsRangeExactly", kIntMinInMemory + "MR", "-2147483648", "-2147483648"},
          Row{"AddToTheBottomOfItsRange", kIntMinInMemory + "5 M+ MR", "-2147483643", "-2147483643"},
          Row{"BottomOfItsRangeInACalculation", kIntMinInMemory + "2 X 0 MR =", "-4294967296", "-2147483648"});

// Sequences on which the calculator used to lose a value or build a text it
// could not read.
KEY_TABLE(Regressions,
          Row{"LoneMinusIsNoFirstOperand", "3 X - = 2 =", "-6"},
          Row{"WholeDigitAfterRecallKeepsTheSeparatorLast", "1 5 M+ MR 3", "153,"},
          Row{"SignOnANegativeRecallIsNotDoubled", "5 M- C MR -", "-5"},
          Row{"SignOnANegativeRecallThenDigits", "5 M- C MR - 2 + 1 =", "-1"});

// A key that cannot complete leaves every field and both texts exactly as
// they were, and says so.
struct RefusedRow {
    const char* name;
    std::string setup;
    const char* key;
};

class RefusedKey : public ::testing::TestWithParam<RefusedRow> {};

TEST_P(RefusedKey, ChangesNothing)
{
    // For each row, the setup keys run first. Only the last key must be refused, leave every field
    // equal, and show no warning.
    const auto& row = GetParam();
    EngineRig rig;
    rig.PressTokens(row.setup);
    const KeypadFields before = rig.engine.Fields();
    EXPECT_EQ(rig.PressTokens(row.key), KeyOutcome::Refused);
    EXPECT_EQ(rig.engine.Fields(), before);
    EXPECT_EQ(rig.warnings.count, 0u);
}

// Traces: 2147483647 plus 1 and -2147483647 minus 2 both leave the 32-bit range. 2147483648 is one
// past the top. "% %" takes the count past two, so nothing evaluates, yet the huge number is still
// refused. In "6 + 2 /", the "/" key evaluates 8 first and the tiny divisor is refused at the next
// operator.
INSTANTIATE_TEST_SUITE_P(
    Refused, RefusedKey,
    ::testing::Values(RefusedRow{"PercentOnLoneMinus", "3 X -", "%"},
                      RefusedRow{"MemoryAddOnLoneMinus", "3 X -", "M+"},
                      RefusedRow{"MemorySubtractOnLoneMinus", "3 X -", "M-"},
                      RefusedRow{"MemoryAboveInt32", kIntMax + "M+ C 1", "M+"},
                      RefusedRow{"MemoryBelowInt32", kIntMax + "M- C 2", "M-"},
                      RefusedRow{"ReadoutAboveInt32ForMemory", "2 1 4 7 4 8 3 6 4 8", "M+"},
                      RefusedRow{"ProductBeyondDoubleRange", kTenTo300 + "X " + kTenTo300, "="},
                      RefusedRow{"HugeNumberAsFirstOperand", kHugeNumber, "+"},
                      RefusedRow{"HugeNumberAsSecondOperand", "1 + " + kHugeNumber, "="},
                      RefusedRow{"HugeNumberForPercent", kHugeNumber, "%"},
                      RefusedRow{"HugeNumberForMemory", kHugeNumber, "M-"},
                      RefusedRow{"HugeNumberPastTwoOperands", "% % " + kHugeNumber, "+"},
                      RefusedRow{"DivisorTooSmallForADouble", "6 / " + kTooSmall, "="},
                      RefusedRow{"NegativeDivisorTooSmallForADouble", "6 / - " + kTooSmall, "+"},
                      RefusedRow{"DivisorTooSmallAfterAResult", "6 + 2 / " + kTooSmall, "/"},
                      RefusedRow{"MemoryBottomLessOne", kIntMinInMemory + "1", "M-"},
                      RefusedRow{"MemoryBottomPlusItself", kIntMinInMemory + "MR", "M+"}),
    [](const ::testing::TestParamInfo<RefusedRow>& row) { return std::string(row.param.name); });

// A refusal leaves no lingering state: after C, the engine evaluates 2 + 2 as usual.
TEST(RefusedKey, CalculatorWorksOnAfterwards)
{
    EngineRig rig;
    rig.PressTokens(kTenTo300 + "X " + kTenTo300);
    EXPECT_EQ(rig.PressTokens("="), KeyOutcome::Refused);
    rig.PressTokens("C 2 + 2 =");
    EXPECT_EQ(rig.engine.ReadoutText(), "4");
}

// Reset restores only the readout. The first operand keeps "3," and the memory keeps 5. A fresh
// engine's first operand is Empty, whereas C sets it to the integer 0 (see below).
TEST(Engine, ResetLeavesOperandsAndMemoryAlone)
{
    EngineRig rig;
    EXPECT_EQ(rig.engine.Fields().FirstOperand.kind(), TaggedValue::Kind::Empty);
    rig.PressTokens("5 M+ C 3 +");
    rig.engine.Reset();
    EXPECT_EQ(rig.engine.Fields().FirstOperand, TaggedValue::Text("3,"));
    EXPECT_EQ(rig.engine.MemoryText(), "5");
    EXPECT_EQ(rig.engine.ReadoutText(), "0,");
}

TEST(Engine, FieldsAfterAWholeCalculation)
{
    EngineRig rig;
    rig.PressTokens("1 2 +");
    // The later checks read f again after more keys, so they rely on Fields handing out the
    // engine's own fields rather than a copy.
    const auto& f = rig.engine.Fields();
    // A keyed operand is held as its text, separator included, and an evaluated one as a double.
    // The operand count stays 1 both after "+" and after "=".
    EXPECT_EQ(f.FirstOperand, TaggedValue::Text("12,"));
    EXPECT_EQ(f.EntryState, Entry::Operator);
    EXPECT_EQ(f.PendingOperator, Operator::Plus);
    EXPECT_EQ(f.OperandCount, 1);
    rig.PressTokens("3 =");
    EXPECT_EQ(f.FirstOperand, TaggedValue::Double(15.0));
    EXPECT_EQ(f.SecondOperand, TaggedValue::Text("3,"));
    EXPECT_EQ(f.PendingOperator, Operator::Equals);
    EXPECT_EQ(f.OperandCount, 1);
    rig.PressTokens("C");
    EXPECT_EQ(f.FirstOperand, TaggedValue::Integer(0));
    EXPECT_EQ(f.EntryState, Entry::None);
    EXPECT_EQ(f.PendingOperator, Operator::None);
    EXPECT_EQ(f.OperandCount, 0);
}

TEST(DivisionByZero, WarnsAndKeepsTheFirstOperand)
{
    EngineRig rig;
    // The division is dropped. The readout goes back to the dividend's own text, and the first
    // operand is kept as the text "6,".
    EXPECT_EQ(rig.PressTokens("6 / 0 ="), KeyOutcome::Warned);
    EXPECT_EQ(rig.engine.ReadoutText(), "6,");
    EXPECT_EQ(rig.engine.Fields().FirstOperand, TaggedValue::Text("6,"));
    ASSERT_EQ(rig.warnings.count, 1u);
    // The warning's text and title are checked exactly as the engine shows them.
    EXPECT_EQ(rig.warnings.lastMessage, "Impossibile dividere per zero");
    EXPECT_EQ(rig.warnings.lastTitle, "Calcolatrice");
    // Any spelling of zero is zero, and the calculation carries on.
    EXPECT_EQ(rig.PressTokens("/ - . 0 0 +"), KeyOutcome::Warned);
    // The result 7 is 6 + 1, which shows that the "+" that warned still became the pending
    // operator.
    rig.PressTokens("1 =");
    EXPECT_EQ(rig.engine.ReadoutText(), "7");
}

TEST(DivisionByZero, KeepsAResultAsTheFirstOperand)
{
    EngineRig rig;
    // The "/" key evaluates 6 + 2 first, so the operand kept after the warning is the double 8,
    // not a keyed text.
    EXPECT_EQ(rig.PressTokens("6 + 2 / 0 ="), KeyOutcome::Warned);
    EXPECT_EQ(rig.engine.ReadoutText(), "8");
    EXPECT_EQ(rig.engine.Fields().FirstOperand, TaggedValue::Double(8.0));
    EXPECT_EQ(rig.warnings.count, 1u);
    rig.PressTokens("+ 1 =");
    EXPECT_EQ(rig.engine.ReadoutText(), "9");
}

TEST(DivisionByZero, EverySpellingOfATrueZeroWarns)
{
    // Each spelling starts a fresh rig, so one warning cannot affect the next.
    for (const char* zero : {"0", ".", "- .", "- 0", "0 . 0 0 0", "0 0 0 . 0"}) {
        EngineRig rig;
        EXPECT_EQ(rig.PressTokens("6 / " + std::string(zero) + " ="), KeyOutcome::Warned) << zero;
        EXPECT_EQ(rig.engine.ReadoutText(), "6,") << zero;
    }
}

// The warning is modal, but a key can still reach the engine from inside its
// event loop: every key pressed there is refused, and the key that showed
// the warning finishes as if none had been pressed.
TEST(Reentry, KeysPressedInsideTheWarningAreRefused)
{
    EngineRig rig;
    // Cancel and a digit come first because they would change the readout most visibly if they got
    // through.
    std::vector<Key> keys = {Key::Cancel, Key::Digit2}; // then every key in turn
    for (std::size_t k = 0; k < kKeyCount; ++k)
        keys.push_back(static_cast<Key>(k));
    std::vector<KeyOutcome> inside;
    // whileShown runs while the warning is up, standing in for a key pressed inside its event
    // loop.
    rig.warnings.whileShown = [&] {
        for (const Key key : keys)
            inside.push_back(rig.engine.Press(key));
    };
    EXPECT_EQ(rig.PressTokens("6 / 0 ="), KeyOutcome::Warned);
    ASSERT_EQ(inside.size(), keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i)
        EXPECT_EQ(inside[i], KeyOutcome::Refused) << "key " << KeyToken(keys[i]);
    EXPECT_EQ(rig.engine.ReadoutText(), "6,");
    EXPECT_EQ(rig.engine.Fields().FirstOperand, TaggedValue::Text("6,"));
    // A second run with no keys pressed inside the warning gives the fields the first run must
    // match exactly.
    EngineRig undisturbed;
    undisturbed.PressTokens("6 / 0 =");
    EXPECT_EQ(rig.engine.Fields(), undisturbed.engine.Fields());

    // With the callback gone, keys are accepted again, which shows the refusal lasted only while
    // the warning was shown.
    rig.warnings.whileShown = nullptr;
    EXPECT_EQ(rig.PressTokens("C 2"), KeyOutcome::Done);
    EXPECT_EQ(rig.engine.ReadoutText(), "2,");
}

TEST(OperandCount, StopsAtItsTopInsteadOfWrapping)
{
    EngineRig rig;
    // 70000 presses is more than twice 32767, so a count that wrapped would land below it rather
    // than stay at the top.
    for (int i = 0; i < 70000; ++i)
        rig.engine.Press(Key::Percent);
    EXPECT_EQ(rig.engine.Fields().OperandCount, 32767);
    rig.PressTokens("5 =");
    // A count past two evaluates nothing, so "=" leaves the keyed "5," untouched.
    EXPECT_EQ(rig.engine.ReadoutText(), "5,"); // still evaluates nothing
}

// Press takes a Key, which a cast can fill with any value: one that names no
// key is refused and changes nothing.
TEST(Engine, RefusesAValueThatNamesNoKey)
{
    EngineRig rig;
    rig.PressTokens("1 2 +");
    const KeypadFields before = rig.engine.Fields();
    // Keys run from 0 to kKeyCount - 1, so kKeyCount is the first value that names no key.
    EXPECT_EQ(rig.engine.Press(static_cast<Key>(kKeyCount)), KeyOutcome::Refused);
    EXPECT_EQ(rig.engine.Fields(), before);
}

TEST(Engine, NothingAssumesADecimalComma)
{
    // Trace with a point separator: 10 / 4 = 2.5, and M+ rounds it half to even to 2. 15 M+ brings
    // the memory to 17. MR followed by 3 keys "173.".
    EngineRig rig(".");
    EXPECT_EQ(rig.engine.ReadoutText(), "0.");
    rig.PressTokens("1 2 . 5 + 1 =");
    EXPECT_EQ(rig.engine.ReadoutText(), "13.5");
    rig.PressTokens("C - . 5");
    EXPECT_EQ(rig.engine.ReadoutText(), "-0.5");
    rig.PressTokens("C 1 0 / 4 = M+ 1 5 M+ MR 3");
    EXPECT_EQ(rig.engine.ReadoutText(), "173.");
    EXPECT_EQ(rig.engine.MemoryText(), "17");
}

} // namespace
} // namespace calc::test

namespace calc::test {
namespace {

TEST(KeyTokens, ParseWhiteSpaceSeparatedListsAndRejectUnknownOnes)
{
    // Tokens may be separated by any whitespace. An empty string gives an empty list rather than a
    // failure, but one unknown token such as "x" fails the whole parse.
    EXPECT_EQ(KeysFromTokens(" 1\t+\n AC  M- "), (std::vector<Key>{Key::Digit1, Key::Plus, Key::CancelEntry, Key::MemoryMinus}));
    EXPECT_EQ(KeysFromTokens(""), std::vector<Key>{});
    EXPECT_FALSE(KeysFromTokens("1 x =").has_value());
    // Each token in the table maps back to the key at its own index, so the table's order must
    // follow the order of the Key enumeration.
    for (std::size_t i = 0; i < kKeyCount; ++i)
        EXPECT_EQ(KeyFromToken(kKeyTokens[i]), static_cast<Key>(i));
}

} // namespace
} // namespace calc::test
