// Twips: the unit of every position and size on the calculator's window
// (1/1440 inch). Fifteen twips make one logical pixel; Qt scales logical
// pixels to the screen's device pixel ratio. TwipsToPixels is the one place
// where twips become pixels.
#pragma once

#include <QRect>

namespace calc {

struct TwipsRect {
    int left;
    int top;
    int width;
    int height;
};

inline constexpr int kTwipsPerPixel = 15;

[[nodiscard]] constexpr QRect TwipsToPixels(const TwipsRect& r)
{
    return {r.left / kTwipsPerPixel, r.top / kTwipsPerPixel, r.width / kTwipsPerPixel, r.height / kTwipsPerPixel};
}

} // namespace calc
