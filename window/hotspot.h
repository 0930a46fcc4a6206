// Hotspot: an invisible click area over a drawn key. A click is a press and
// a release inside it, as with a push button, and assistive technology sees
// a push button with the key's Italian name. Given a picture, it draws it
// (the OFF key); otherwise it draws nothing and the face shows through,
// except while the mouse button is held on it: then it draws the key
// beneath, taken from the face, pushed in.
#pragma once

#include "window/face_picture.h"
#include "window/svg_picture.h"

#include <QAbstractButton>
#include <optional>
#include <string_view>

namespace calc {

class Hotspot final : public QAbstractButton {
public:
    // Given a picture (an SVG in the resources, and the name the build
    // draws it ahead under), it draws it.
    explicit Hotspot(QWidget* parent, const QString& pictureResource = {}, const QString& startName = {});

    // The face and the id of the key drawn on it beneath this hotspot, for
    // the pushed-in look while it is held down.
    void ShowPressedOn(FacePicture* face, std::string_view faceId);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void PaintPushedIn(QPainter& painter);

    std::optional<SvgPicture> picture_;
    FacePicture* face_ = nullptr;
    QString faceId_;
    std::optional<QRectF> keyBounds_; // the drawn key, in this hotspot's coordinates
};

} // namespace calc
