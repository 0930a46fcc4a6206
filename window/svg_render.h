// Draws an SVG picture into an image at a logical size and device pixel
// ratio, and reads the pictures that the build draws ahead. The window draws
// its pictures with RenderSvg at run time, and the build draws them at the
// common pixel ratios with the same code (picture-render), so both give the
// same pixels; the window then only reads them.
#pragma once

#include <QImage>
#include <QSize>
#include <QString>

namespace calc {

[[nodiscard]] QImage RenderSvg(const QString& file, QSize size, qreal devicePixelRatio);

// Where the build left a picture drawn ahead at a pixel ratio: beside the
// picture in the resources, its name (less ".svg") followed by the ratio
// (":/calcolatrice/face.svg" at 1.5: ":/calcolatrice/face@1.5.ppm"). The
// opaque pictures are binary PPMs, which Qt reads itself, without asking an
// image format plugin and at a fraction of a PNG's cost; those with
// transparent edges are PNGs. Empty when the build drew none at that ratio
// (it draws them in quarter steps only).
[[nodiscard]] QString PrerenderedName(const QString& resource, qreal devicePixelRatio);

// The picture drawn ahead for this resource at this logical size and ratio,
// or a null image when the build drew none of that size.
[[nodiscard]] QImage LoadPrerendered(const QString& resource, QSize size, qreal devicePixelRatio);

// The picture drawn ahead when there is one of this size and ratio, else the
// SVG drawn now.
[[nodiscard]] QImage LoadOrRenderSvg(const QString& svgResource, QSize size, qreal devicePixelRatio);

} // namespace calc
