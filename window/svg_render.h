// Draws an SVG picture into an image at a logical size and device pixel
// ratio. The window draws its pictures with it at run time, and the build
// draws them ahead with the same code (picture-render, start_pictures.h), so
// both give the same pixels.
#pragma once

#include <QImage>
#include <QSize>
#include <QString>

namespace calc {

[[nodiscard]] QImage RenderSvg(const QString& file, QSize size, qreal devicePixelRatio);

} // namespace calc
