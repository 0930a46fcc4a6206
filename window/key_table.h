// The calculator's controls in one table, topmost first: name and index,
// rectangle in twips, what a click runs and the accessible name. The
// window builds its hotspots, display, pictures and memory label from it;
// the tests read it to know where to click.
#pragma once

#include "engine/keys.h"
#include "window/twips.h"

#include <array>
#include <optional>
#include <string_view>

namespace calc {

enum class ControlKind {
    Hotspot,     // an invisible click area over a drawn key
    Readout,     // the display
    OffKey,      // the OFF picture: ends the program
    Face,        // the picture of the whole calculator
    MemoryLabel, // the memory register, covered by the face
};

struct ControlDef {
    std::string_view name;  // control name; arrays share it ("number")
    int index;              // index within its array, -1 when not in one
    TwipsRect rect;
    ControlKind kind;
    std::optional<Key> key; // what a click on a hotspot runs
    std::string_view accessibleName;
    std::string_view faceId; // the drawn key beneath, as named in the face picture
};

// The window: 3510 x 4950 twips, first placed at 2535, 1155.
inline constexpr TwipsRect kWindowTwips{2535, 1155, 3510, 4950};

inline constexpr std::array<ControlDef, 27> kControls = {{
    {"operator", 4, {2040, 3840, 615, 495}, ControlKind::Hotspot, Key::Equals, "uguale", "equals"},
    {"operator", 3, {2640, 2400, 615, 495}, ControlKind::Hotspot, Key::Times, "per", "times"},
    {"operator", 2, {2640, 2880, 615, 495}, ControlKind::Hotspot, Key::Minus, "meno", "minus"},
    {"operator", 1, {2640, 3360, 615, 975}, ControlKind::Hotspot, Key::Plus, "più", "plus"},
    {"operator", 0, {2640, 1920, 615, 495}, ControlKind::Hotspot, Key::Divide, "diviso", "divide"},
    {"decimal", -1, {1440, 3960, 615, 375}, ControlKind::Hotspot, Key::Decimal, "virgola", "point"},
    {"memoryplus", -1, {2040, 1920, 615, 495}, ControlKind::Hotspot, Key::MemoryPlus, "memoria più", "Mplus"},
    {"memoryminus", -1, {1440, 1920, 615, 495}, ControlKind::Hotspot, Key::MemoryMinus, "memoria meno", "Mminus"},
    {"memoryrecall", -1, {840, 1920, 615, 495}, ControlKind::Hotspot, Key::MemoryRecall, "richiama memoria", "MR"},
    {"memoryclear", -1, {240, 1920, 615, 495}, ControlKind::Hotspot, Key::MemoryClear, "azzera memoria", "MC"},
    {"percent", -1, {240, 2520, 615, 375}, ControlKind::Hotspot, Key::Percent, "percento", "percent"},
    {"cancelentry", -1, {240, 3960, 615, 375}, ControlKind::Hotspot, Key::CancelEntry, "cancella numero", "AC"},
    {"cancel", -1, {240, 3480, 615, 375}, ControlKind::Hotspot, Key::Cancel, "cancella tutto", "C"},
    {"number", 9, {2040, 2520, 615, 375}, ControlKind::Hotspot, Key::Digit9, "nove", "9"},
    {"number", 8, {1440, 2520, 615, 375}, ControlKind::Hotspot, Key::Digit8, "otto", "8"},
    {"number", 7, {840, 2520, 615, 375}, ControlKind::Hotspot, Key::Digit7, "sette", "7"},
    {"number", 6, {2040, 3000, 615, 375}, ControlKind::Hotspot, Key::Digit6, "sei", "6"},
    {"number", 5, {1440, 3000, 615, 375}, ControlKind::Hotspot, Key::Digit5, "cinque", "5"},
    {"number", 4, {840, 3000, 615, 375}, ControlKind::Hotspot, Key::Digit4, "quattro", "4"},
    {"number", 3, {2040, 3480, 615, 375}, ControlKind::Hotspot, Key::Digit3, "tre", "3"},
    {"number", 2, {1440, 3480, 615, 375}, ControlKind::Hotspot, Key::Digit2, "due", "2"},
    {"number", 1, {840, 3480, 615, 375}, ControlKind::Hotspot, Key::Digit1, "uno", "1"},
    {"number", 0, {840, 3960, 615, 375}, ControlKind::Hotspot, Key::Digit0, "zero", "0"},
    {"Readout", -1, {360, 360, 2760, 495}, ControlKind::Readout, std::nullopt, "display", ""},
    {"off", -1, {1320, 1320, 555, 360}, ControlKind::OffKey, std::nullopt, "spegni", ""},
    {"face", -1, {-120, -120, 3735, 5175}, ControlKind::Face, std::nullopt, "", ""},
    {"memory", -1, {360, 1320, 615, 375}, ControlKind::MemoryLabel, std::nullopt, "", ""},
}};

// The object name a control gets in the window: its name, followed by its
// index for members of an array ("number7", "operator4", "Readout").
[[nodiscard]] QString ObjectName(const ControlDef& control);

} // namespace calc
