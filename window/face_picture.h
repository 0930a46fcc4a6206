// FacePicture: the picture of the whole calculator, the bottom of the
// window's stack. It takes no clicks: they fall through to the window, which
// moves when the face is dragged. It also answers where it draws each key,
// for the hotspots' pushed-in look (hotspot.h), from a list the build reads
// out of the face's SVG (picture-render), so the SVG is not parsed here.
#pragma once

#include "window/svg_picture.h"

#include <QHash>
#include <QRectF>
#include <QString>
#include <QWidget>

namespace calc {

class FacePicture final : public QWidget {
public:
    explicit FacePicture(QWidget* parent);
    ~FacePicture() override;

    // The face as drawn at the widget's size and pixel ratio.
    [[nodiscard]] const QPixmap& Picture();

    // Where the face draws the key with this id ("7", "plus", "MC"), in the
    // widget's coordinates; empty when it draws no such key.
    [[nodiscard]] QRectF KeyBounds(const QString& faceId);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SvgPicture picture_;
    // Each key's place in the face's drawing, and the drawing's view box
    // (under "view"); read the first time a key is asked for.
    QHash<QString, QRectF> keyPlaces_;
};

} // namespace calc
