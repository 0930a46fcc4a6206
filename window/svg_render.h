// Draws an SVG picture into an image at a logical size and device pixel
// ratio. The window draws its pictures with it at run time, and the build
// draws the common sizes ahead with the same function (picture-render), so
// both give the same pixels.
#pragma once

#include <QImage>
#include <QSize>
#include <QString>

namespace calc {

[[nodiscard]] QImage RenderSvg(const QString& file, QSize size, qreal devicePixelRatio);

// Where the build leaves a picture drawn ahead, at the size of its control:
// beside the SVG in the resources, named after the pixel ratio
// (":/calcolatrice/face.svg" at 2 gives ":/calcolatrice/face@2.png"). Empty
// for a ratio that is not whole: those are drawn at run time.
[[nodiscard]] QString PrerenderedName(const QString& svgResource, qreal devicePixelRatio);

// The picture drawn ahead when there is one of this size and ratio, else the
// SVG drawn now.
[[nodiscard]] QImage LoadOrRenderSvg(const QString& svgResource, QSize size, qreal devicePixelRatio);

} // namespace calc
