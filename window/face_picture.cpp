#include "face_picture.h"

#include "window/start_path.h"

#include <QFile>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace calc {
namespace {
const QString kFaceResource = QStringLiteral(":/calcolatrice/face.svg");

// A line "view" with the drawing's view box, then one per key: its id on the
// face, then left, top, width and height, in the drawing's units.
QHash<QString, QRectF> ReadKeyPlaces()
{
    QHash<QString, QRectF> places;
    QFile list(QStringLiteral(":/calcolatrice/face-keys.txt"));
    if (!list.open(QIODevice::ReadOnly | QIODevice::Text))
        return places;
    while (!list.atEnd()) {
        const QList<QByteArray> fields = list.readLine().simplified().split(' ');
        if (fields.size() == 5)
            places.insert(QString::fromLatin1(fields[0]), QRectF(fields[1].toDouble(), fields[2].toDouble(),
                                                                 fields[3].toDouble(), fields[4].toDouble()));
    }
    return places;
}
} // namespace

FacePicture::FacePicture(QWidget* parent) : QWidget(parent), picture_(kFaceResource, QStringLiteral("face"))
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

FacePicture::~FacePicture() = default;

const QPixmap& FacePicture::Picture() { return picture_.At(size(), devicePixelRatioF()); }

QRectF FacePicture::KeyBounds(const QString& faceId)
{
    if (keyPlaces_.isEmpty())
        keyPlaces_ = ReadKeyPlaces();
    const QRectF view = keyPlaces_.value(QStringLiteral("view"));
    const QRectF drawn = keyPlaces_.value(faceId);
    if (view.isEmpty() || drawn.isEmpty())
        return {};
    const qreal sx = width() / view.width();
    const qreal sy = height() / view.height();
    return {(drawn.x() - view.x()) * sx, (drawn.y() - view.y()) * sy, drawn.width() * sx, drawn.height() * sy};
}

// The face's picture is copied pixel for pixel onto the device, in bands of
// a few rows. One device pixel to one: a plain copy of rows, where a copy
// through the painter's scale (the pixel ratio over the picture's) would go
// through Qt's scaling code, pixel by pixel, for the same pixels. In bands:
// Qt's raster engine shares a copy of 96 spans or more out among its GUI
// thread pool: in Qt 6.4.2 (as in Debian 12), QT_THREAD_PARALLEL_FILLS in
// qdrawhelper.cpp cuts a copy into (spans + 32) / 64 parts and hands them to
// the pool when there is more than one (a copy clipped to 2 spans a row
// starts two threads at 48 rows, none at 47). As one copy of the whole face
// (some hundreds of spans once the display and the OFF key are clipped out
// of it), the first frame would start two threads for a copy of a fraction
// of a millisecond, then keep them, idle, for the pool's expiry timeout of
// 30 s. A band of 32 device rows holds at most 64 spans, so each copy stays
// on the calling thread (should a later Qt lower the threshold to 64 or
// less, the bands must shrink). Each band is the same copy clipped, so the
// pixels are the same.
void FacePicture::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    const QPixmap& face = picture_.At(size(), devicePixelRatioF());
    const QTransform toDevice = painter.deviceTransform();
    painter.setWorldTransform(toDevice.inverted() * painter.worldTransform());
    const QPoint origin = toDevice.map(QPoint(0, 0));
    const QRectF whole(QPointF(origin), QSizeF(face.size()));
    const QRect dirty = toDevice.mapRect(QRectF(event->rect())).toAlignedRect();
    const int kBandDeviceRows = Takes(StartPart::Bands) ? 32 : dirty.height(); // 32: at most 2 spans a row, 64 spans
    for (int top = dirty.top(); top <= dirty.bottom(); top += kBandDeviceRows) {
        painter.setClipRect(QRect(dirty.left(), top, dirty.width(), kBandDeviceRows));
        painter.drawPixmap(whole, face, QRectF(face.rect()));
    }
}

} // namespace calc
