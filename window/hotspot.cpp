#include "hotspot.h"

#include <QPainter>

namespace calc {

Hotspot::Hotspot(QWidget* parent, const QString& pictureResource, const QString& startName)
    : QAbstractButton(parent)
{
    setFocusPolicy(Qt::NoFocus);
    if (!pictureResource.isEmpty())
        picture_.emplace(pictureResource, startName);
}

void Hotspot::ShowPressedOn(FacePicture* face, std::string_view faceId)
{
    face_ = face;
    faceId_ = QString::fromLatin1(faceId.data(), static_cast<qsizetype>(faceId.size()));
}

void Hotspot::paintEvent(QPaintEvent*)
{
    if (picture_) {
        QPainter painter(this);
        painter.drawPixmap(0, 0, picture_->At(size(), devicePixelRatioF()));
    } else if (isDown() && face_ != nullptr) {
        QPainter painter(this);
        PaintPushedIn(painter);
    }
}

// The drawn key, copied from the face one pixel lower and to the right, onto
// its own shadow, and a shade darker: a key pushed in. Only the key moves;
// the face around it stays as drawn.
void Hotspot::PaintPushedIn(QPainter& painter)
{
    if (!keyBounds_) // the face and the hotspot keep their places and sizes
        keyBounds_ = face_->KeyBounds(faceId_).translated(face_->pos() - pos());
    const QRectF key = *keyBounds_;
    if (key.isEmpty())
        return;
    constexpr qreal kDepth = 1.0;
    const QPointF pushed(kDepth, kDepth);
    painter.setClipRect(key.adjusted(0, 0, kDepth, kDepth));
    painter.drawPixmap(QPointF(face_->pos() - pos()) + pushed, face_->Picture());
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 48));
    const qreal corner = key.width() * 40.0 / 560.0; // as the face rounds its keys
    painter.drawRoundedRect(key.translated(pushed), corner, corner);
}

} // namespace calc
