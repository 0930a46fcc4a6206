// The parts of the way to the window's first frame, each of which can be
// left out of a start to measure what it buys: scripts/bench.sh starts the
// calculator with and without each, side by side (docs/figures.md). Named in
// CALC_START_WITHOUT, separated by commas; read once.
#pragma once

namespace calc {

enum class StartPart {
    StoredPictures, // "stored-pictures": the pictures the build drew (start_pictures.h)
    Bands,          // "bands": the face copied in bands (face_picture.cpp)
    IconAfter,      // "icon-after": the icon drawn at its sizes after the first frame
    FontsAfter,     // "fonts-after": the fonts loaded after the first frame
    DisplayPicture, // "display-picture": the display's opening text shown from its picture
};

// Whether this start takes the part: every part unless left out.
[[nodiscard]] bool Takes(StartPart part);

} // namespace calc
