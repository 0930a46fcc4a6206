// Hotspot: an invisible click area over a drawn key. A click is a press and
// a release inside it, as with a push button, and assistive technology sees
// a push button with the key's Italian name. Given a picture, it draws it
// (the OFF key); otherwise it draws nothing and the face shows through.
#pragma once

#include "window/svg_picture.h"

#include <QAbstractButton>
#include <optional>

namespace calc {

class Hotspot final : public QAbstractButton {
public:
    explicit Hotspot(QWidget* parent, const QString& pictureResource = {});

    // Its picture, if it has one, to render ahead of the first paint.
    [[nodiscard]] std::optional<SvgPicture::Order> PictureOrder();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<SvgPicture> picture_;
};

} // namespace calc
