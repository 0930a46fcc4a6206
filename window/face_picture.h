// FacePicture: the picture of the whole calculator, the bottom of the
// window's stack. It takes no clicks: they fall through to the window, which
// moves when the face is dragged. It also answers where it draws each key,
// for the hotspots' pushed-in look (hotspot.h).
#pragma once

#include "window/svg_picture.h"

#include <QRectF>
#include <QWidget>

#include <memory>

class QSvgRenderer;

namespace calc {

class FacePicture final : public QWidget {
public:
    explicit FacePicture(QWidget* parent);
    ~FacePicture() override;

    // The face to render ahead of the first paint, at the current size.
    [[nodiscard]] SvgPicture::Order PictureOrder();

    // The face as drawn at the widget's size and pixel ratio.
    [[nodiscard]] const QPixmap& Picture();

    // Where the face draws the key with this id ("7", "plus", "MC"), in the
    // widget's coordinates; empty when it draws no such key. The drawing is
    // read the first time a key is asked for, or by ReadKeyDrawing.
    [[nodiscard]] QRectF KeyBounds(const QString& faceId);

    // Reads the drawing the keys' places come from, once the window is on
    // the screen, so that the first key pressed does not wait for it.
    void ReadKeyDrawing();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SvgPicture picture_;
    std::unique_ptr<QSvgRenderer> drawing_;
};

} // namespace calc
