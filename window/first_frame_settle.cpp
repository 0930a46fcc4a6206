#include "first_frame_settle.h"

#include "window/readout_label.h"
#include "window/start_path.h"
#include "window/svg_render.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QIcon>
#include <QPixmapCache>
#include <QTimer>
#include <QWidget>

namespace calc {
namespace {
const QString kIcon = QStringLiteral(":/calcolatrice/icon.svg");
}

FirstFrameSettle::FirstFrameSettle(QWidget& window, QWidget& face, ReadoutLabel& readout)
    : QObject(&window), window_(window), face_(face), readout_(readout)
{
    face_.installEventFilter(this);
    if (!Takes(StartPart::FontsAfter))
        static_cast<void>(QFontMetricsF(readout_.shownFont()).height());
    if (!Takes(StartPart::IconAfter))
        window_.setWindowIcon(QIcon(kIcon));
}

bool FirstFrameSettle::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &face_ && event->type() == QEvent::Paint) {
        face_.removeEventFilter(this);
        constexpr int kFrameShownMs = 50; // three refreshes of a 60 Hz screen
        QTimer::singleShot(kFrameShownMs, this, &FirstFrameSettle::Settle);
    }
    return QObject::eventFilter(watched, event);
}

void FirstFrameSettle::Settle()
{
    readout_.Settle();
    if (!Takes(StartPart::IconAfter))
        return;
    // The window system has no use for the icon before the first frame, and
    // rendering it in its several sizes would only have delayed it. It is
    // drawn here at sizes up to 256 pixels: given the SVG, Qt would draw it
    // at its sizes times the pixel ratio, 384 pixels at a ratio of 3, and an
    // image that large is converted for the window system by its thread
    // pool, whose two threads would then sit idle for 30 s.
    QIcon icon;
    for (const int side : {16, 32, 64, 128, 256})
        icon.addPixmap(QPixmap::fromImage(RenderSvg(kIcon, QSize(side, side), 1)));
    window_.setWindowIcon(icon);
    // The sizes the window system asked for are kept, scaled, in Qt's pixmap
    // cache, which would wake the program 30 s later to age them out.
    // Nothing draws them again: they are let go now.
    QPixmapCache::clear();
}

} // namespace calc
