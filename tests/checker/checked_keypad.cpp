/*
 * Runs a KeypadEngine against a RecordingWarnings fake and checks every key pressed. PressAndCheck
 * records the key, takes a snapshot of the fields, presses the key, and runs its checks in a fixed
 * order, returning the first failure. FirstBrokenRule replays a key list on a fresh keypad.
 * ShrinkFailingKeys calls it repeatedly to drop blocks of keys for as long as some rule still
 * breaks.
 */
#include "checker/checked_keypad.h"

#include "checker/key_rules.h"

#include <algorithm>

namespace calc::test {

// warnings_ is declared before engine_, so it is already constructed when the engine receives it.
CheckedKeypad::CheckedKeypad(const NumberText& numbers) : numbers_(numbers), engine_(numbers, warnings_)
{
    // The hook captures this, so the keypad must stay where it is; copying is deleted.
    warnings_.whileShown = [this] { PressInsideTheWarning(); };
}

void CheckedKeypad::PressInsideTheWarning()
{
    // A different key each time.
    const Key key = static_cast<Key>(warnings_.count % kKeyCount);
    const KeypadFields before = engine_.Fields();
    const KeyOutcome outcome = engine_.Press(key);
    const std::string name = "key " + std::string(KeyToken(key)) + " pressed inside the warning: ";
    if (outcome != KeyOutcome::Refused)
        pressedInside_ = name + "not refused";
    else if (auto changed = FirstDifference(before, engine_.Fields()))
        pressedInside_ = name + "refused, yet " + *changed;
}

std::optional<std::string> CheckedKeypad::PressAndCheck(Key key)
{
    keys_.push_back(key);
    const KeypadFields before = engine_.Fields();
    const std::size_t shownBefore = warnings_.count;
    // The finding is cleared first, so one left by an earlier key cannot be reported against this
    // one.
    pressedInside_.reset();
    lastOutcome_ = engine_.Press(key);
    const std::string keyName = "key " + std::string(KeyToken(key)) + ": ";
    if (pressedInside_)
        return keyName + *pressedInside_;
    const std::size_t shown = warnings_.count - shownBefore;
    // Any warning shown must carry exactly this message and title.
    if (shown > 0 && (warnings_.lastMessage != "Impossibile dividere per zero" || warnings_.lastTitle != "Calcolatrice"))
        return keyName + "showed the warning '" + warnings_.lastMessage + "' titled '" + warnings_.lastTitle +
               "', not 'Impossibile dividere per zero' titled 'Calcolatrice'";
    if (auto broken = CheckKeyEffect(numbers_, before, engine_.Fields(), key, lastOutcome_, shown))
        return broken;
    return CheckInvariants(numbers_, engine_.Fields());
}

std::optional<BrokenRule> FirstBrokenRule(const NumberText& numbers, std::span<const Key> keys)
{
    CheckedKeypad keypad(numbers);
    for (const Key key : keys) {
        if (auto broken = keypad.PressAndCheck(key))
            return BrokenRule{keypad.KeysPressed().size(), std::move(*broken)};
    }
    return std::nullopt;
}

std::vector<Key> ShrinkFailingKeys(const NumberText& numbers, std::vector<Key> keys, std::size_t maxReplays)
{
    std::size_t replays = 0;
    // True when the candidate fails; keys then becomes it, cut after its failing key.
    const auto tryKeys = [&](std::vector<Key> candidate) {
        ++replays;
        const auto broken = FirstBrokenRule(numbers, candidate);
        if (!broken)
            return false;
        // Keys after the failing one are dropped, so the candidate only ever gets shorter.
        candidate.resize(broken->keysPressed);
        keys = std::move(candidate);
        return true;
    };
    if (!tryKeys(keys))
        return keys; // nothing breaks: nothing to shrink
    // Block sizes halve down to 1; for 10 keys they are 5, 2 and 1. When a cut still fails, at
    // stays where it is, because the following keys have slid into place. When it passes, at moves
    // on by one block.
    for (std::size_t block = std::max<std::size_t>(keys.size() / 2, 1); block >= 1; block /= 2) {
        // Once the replay budget is spent, every remaining inner loop exits at once.
        for (std::size_t at = 0; at + block <= keys.size() && replays < maxReplays;) {
            std::vector<Key> candidate;
            candidate.reserve(keys.size() - block);
            candidate.insert(candidate.end(), keys.begin(), keys.begin() + static_cast<std::ptrdiff_t>(at));
            candidate.insert(candidate.end(), keys.begin() + static_cast<std::ptrdiff_t>(at + block), keys.end());
            if (!tryKeys(std::move(candidate)))
                at += block;
        }
    }
    return keys;
}

std::string KeyTokens(std::span<const Key> keys)
{
    std::string out;
    for (const Key key : keys) {
        if (!out.empty())
            out += ' ';
        out += KeyToken(key);
    }
    return out;
}

} // namespace calc::test
