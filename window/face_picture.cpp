#include "face_picture.h"

#include <QPaintEvent>
#include <QPainter>
#include <QSvgRenderer>

#include <algorithm>
#include <cmath>

namespace calc {
namespace {
const QString kFaceResource = QStringLiteral(":/calcolatrice/face.svg");
} // namespace

FacePicture::FacePicture(QWidget* parent) : QWidget(parent), picture_(kFaceResource)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

FacePicture::~FacePicture() = default;

SvgPicture::Order FacePicture::PictureOrder() { return {&picture_, size(), devicePixelRatioF()}; }

const QPixmap& FacePicture::Picture() { return picture_.At(size(), devicePixelRatioF()); }

void FacePicture::ReadKeyDrawing()
{
    if (!drawing_)
        drawing_ = std::make_unique<QSvgRenderer>(kFaceResource);
}

QRectF FacePicture::KeyBounds(const QString& faceId)
{
    ReadKeyDrawing();
    const QString id = QStringLiteral("keyrect-") + faceId;
    const QRectF view = drawing_->viewBoxF();
    if (!drawing_->elementExists(id) || view.isEmpty())
        return {};
    const QRectF drawn = drawing_->transformForElement(id).mapRect(drawing_->boundsOnElement(id));
    const qreal sx = width() / view.width();
    const qreal sy = height() / view.height();
    return {(drawn.x() - view.x()) * sx, (drawn.y() - view.y()) * sy, drawn.width() * sx, drawn.height() * sy};
}

// The face is copied in bands of a few rows. As one copy of the whole face
// (some hundreds of spans once the display and the OFF key are clipped out
// of it), Qt's raster engine would share it out among its pool of helper
// threads: two threads started for a copy of a fraction of a millisecond,
// then kept, idle, for half a minute before they end. Under 96 spans a copy
// stays on the calling thread. Each band is the same copy clipped, so the
// pixels are the same; at a fractional pixel ratio, where band edges would
// fall between device pixels, the face is copied whole as before.
void FacePicture::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    const qreal ratio = devicePixelRatioF();
    const QPixmap& face = picture_.At(size(), ratio);
    if (ratio < 1 || ratio != std::floor(ratio)) {
        painter.drawPixmap(0, 0, face);
        return;
    }
    constexpr int kBandDeviceRows = 32; // at most 2 spans a row: 64 spans
    const int bandRows = std::max(1, kBandDeviceRows / static_cast<int>(ratio));
    const QRect dirty = event->rect();
    for (int top = dirty.top(); top <= dirty.bottom(); top += bandRows) {
        painter.setClipRect(QRect(dirty.left(), top, dirty.width(), bandRows));
        painter.drawPixmap(0, 0, face);
    }
}

} // namespace calc
