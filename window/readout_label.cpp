#include "readout_label.h"

#include "window/start_pictures.h"

#include <QAccessible>
#include <QFontMetricsF>
#include <QPainter>
#include <QPolygonF>
#include <QTimer>

#include <cmath>

namespace calc {
namespace {

constexpr int kBorder = 1;  // the border, in logical pixels as far as the figures go
constexpr int kPadding = 2; // between the border and the figures
constexpr int kInset = kBorder + kPadding;

const QColor kWindowColour(255, 255, 0);
const QColor kFigureColour(0, 0, 0);

// Characters in a line of a long number's tooltip: some 300 pixels in a
// tooltip face of ordinary size, so it fits on any screen.
constexpr qsizetype kToolTipLineLength = 40;

// The mark of a shortened number, in proportion to the height of a figure:
// a triangle pointing left, shorter than a figure and half as wide as it is
// high, standing clear of the figures after it.
constexpr qreal kMarkHeight = 0.8;
constexpr qreal kMarkWidth = 0.5;
constexpr qreal kMarkGap = 0.3;

// The ink of a figure relative to its baseline: '8' lights every segment.
QRectF FigureInk(const QFontMetricsF& metrics) { return metrics.tightBoundingRect(QStringLiteral("8")); }

qreal MarkRoom(const QFontMetricsF& metrics)
{
    const qreal figure = FigureInk(metrics).height();
    return (kMarkWidth + kMarkGap) * figure;
}

// A rectangle's edges rounded to whole device pixels, as Qt rounds a
// widget's clip.
QRect Rounded(const QRectF& exact)
{
    return {QPoint(qRound(exact.left()), qRound(exact.top())),
            QPoint(qRound(exact.right()) - 1, qRound(exact.bottom()) - 1)};
}

// The window and its border, in device pixels. The widget's rectangle as the
// device sees it has its edges rounded to whole device pixels, as Qt rounds
// the widget's clip; the outermost device pixel on each side is the border
// and everything inside it is yellow. (At a fractional scale a border drawn
// in logical pixels is smeared over two device rows, or falls outside the
// clip and leaves a yellow edge.)
void DrawWindow(QPainter& painter, const QRect& logical)
{
    const QTransform toDevice = painter.deviceTransform();
    const QRect device = Rounded(toDevice.mapRect(QRectF(logical)));
    if (device.width() < 2 || device.height() < 2)
        return;
    painter.save();
    // Undo every transformation so that one unit is one device pixel.
    painter.setWorldTransform(toDevice.inverted() * painter.worldTransform());
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillRect(device, kWindowColour);
    painter.fillRect(QRect(device.left(), device.top(), device.width(), 1), kFigureColour);
    painter.fillRect(QRect(device.left(), device.bottom(), device.width(), 1), kFigureColour);
    painter.fillRect(QRect(device.left(), device.top(), 1, device.height()), kFigureColour);
    painter.fillRect(QRect(device.right(), device.top(), 1, device.height()), kFigureColour);
    painter.restore();
}

QStringList Families()
{
    // LcdD, when the user has installed it, else DSEG7 Classic: seven
    // segments, so the zero is plain and the minus one bar. DSEG7 has no ','
    // or '+'; Qt takes each character the first face lacks from the next one
    // that has it, here DSEG14 Classic (whose zero is slashed and whose minus
    // is two segments, which is why it does not come first). A monospaced face
    // is the last resort when none is installed.
    return {QStringLiteral("LcdD"), QStringLiteral("DSEG7 Classic"), QStringLiteral("DSEG14 Classic"),
            QStringLiteral("monospace")};
}

// The tooltip of a text: the text itself, or when it is longer than a line
// of tooltip, the text in lines of that length.
QString ToolTipFor(const QString& text)
{
    if (text.size() <= kToolTipLineLength)
        return text;
    // A number has nowhere to break, and a tooltip wider than the screen is
    // cut off at both ends: rich text in lines of a fixed length.
    QString tip = QStringLiteral("<qt>");
    for (qsizetype at = 0; at < text.size(); at += kToolTipLineLength) {
        if (at > 0)
            tip += QStringLiteral("<br>");
        tip += text.mid(at, kToolTipLineLength).toHtmlEscaped();
    }
    return tip;
}

} // namespace

ReadoutLabel::ReadoutLabel(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    font_.setFamilies(Families());
    font_.setStyleHint(QFont::Monospace);
    font_.setPointSizeF(kPointSize);
    font_.setWeight(QFont::Normal);
    shownFont_ = font_;
}

void ReadoutLabel::StartFromPicture()
{
    if (!text_.isEmpty() && text_ != start_pictures::DisplayText())
        return;
    settled_ = false;
    shown_ = text_;
}

void ReadoutLabel::Settle()
{
    SwitchToText();
    update();
}

QRect ReadoutLabel::DevicePixels(const QRectF& inWindow, qreal ratio)
{
    return Rounded(QRectF(inWindow.topLeft() * ratio, inWindow.size() * ratio));
}

// The build's picture for the widget's size and pixel ratio; the text
// instead when the build drew none such.
void ReadoutLabel::ReadPicture()
{
    const qreal ratio = devicePixelRatioF();
    const QRect device = DevicePixels(QRectF(mapTo(window(), QPoint(0, 0)), size()), ratio);
    QImage picture = start_pictures::Read(u"display", ratio, device.size());
    picture.setDevicePixelRatio(1);
    picture_ = QPixmap::fromImage(std::move(picture));
    pictureRatio_ = ratio;
    pictureSize_ = size();
    if (picture_.isNull())
        SwitchToText();
}

// The one way from the build's picture to the text drawn with the fonts.
void ReadoutLabel::SwitchToText()
{
    if (settled_)
        return;
    settled_ = true;
    picture_ = QPixmap();
    Measure();
}

void ReadoutLabel::setText(const QString& text)
{
    if (text == text_)
        return;
    text_ = text;
    if (!settled_ && text_ == start_pictures::DisplayText()) {
        shown_ = text_;
        ReadPicture();
    } else if (!settled_) {
        SwitchToText();
    } else {
        Measure();
    }
    update();
    if (QAccessible::isActive()) {
        QAccessibleEvent nameChanged(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&nameChanged);
    }
}

void ReadoutLabel::resizeEvent(QResizeEvent*)
{
    if (settled_)
        Fit();
    else if (!text_.isEmpty() && size() != pictureSize_)
        ReadPicture();
}

// On a screen of another pixel ratio, the picture drawn for that one.
bool ReadoutLabel::event(QEvent* event)
{
    if (event->type() == QEvent::ScreenChangeInternal && !settled_ && !text_.isEmpty() &&
        (picture_.isNull() || pictureRatio_ != devicePixelRatioF()))
        ReadPicture();
    return QWidget::event(event);
}

void ReadoutLabel::Measure()
{
    setToolTip(ToolTipFor(text_));
    Fit();
}

void ReadoutLabel::Fit()
{
    const qreal room = width() - 2 * kInset;
    shownFont_ = font_;
    shown_ = text_;
    const qreal fullWidth = QFontMetricsF(font_, this).horizontalAdvance(text_);
    if (fullWidth <= room || room <= 0)
        return;
    // Shrink in proportion, then step down until it fits or reaches the floor.
    qreal size = std::max(kFloorPointSize, std::floor(kPointSize * room / fullWidth * 2) / 2);
    for (;; size -= 0.5) {
        shownFont_.setPointSizeF(std::max(size, kFloorPointSize));
        if (size <= kFloorPointSize || QFontMetricsF(shownFont_, this).horizontalAdvance(text_) <= room)
            break;
    }
    const QFontMetricsF metrics(shownFont_, this);
    if (metrics.horizontalAdvance(text_) <= room)
        return;
    // Still too wide at the floor: the longest right end that fits beside the mark.
    const qreal figuresRoom = room - MarkRoom(metrics);
    qsizetype count = 0;
    while (count < text_.size() && metrics.horizontalAdvance(text_.right(count + 1)) <= figuresRoom)
        ++count;
    shown_ = text_.right(count);
}

void ReadoutLabel::paintEvent(QPaintEvent*)
{
    if (!settled_) {
        // The picture, pixel for pixel on the device, until the text takes
        // over; should it no longer fit the device, the text takes over
        // straight after this paint.
        QPainter painter(this);
        const QTransform toDevice = painter.deviceTransform();
        const QRect device = Rounded(toDevice.mapRect(QRectF(rect())));
        painter.setWorldTransform(toDevice.inverted() * painter.worldTransform());
        painter.drawPixmap(device.topLeft(), picture_);
        if (picture_.isNull() || pictureRatio_ != devicePixelRatioF() || picture_.size() != device.size())
            QTimer::singleShot(0, this, &ReadoutLabel::Settle);
        return;
    }
    QPainter painter(this);
    DrawWindow(painter, rect());

    // The figures' ink centred in the window, flush with its right side.
    const QFontMetricsF metrics(shownFont_, this);
    const QRectF ink = FigureInk(metrics);
    const qreal middle = height() / 2.0;
    const qreal baseline = std::round(middle - ink.center().y());
    const qreal right = width() - kInset;
    painter.setFont(shownFont_);
    painter.setPen(kFigureColour);
    painter.drawText(QPointF(right - metrics.horizontalAdvance(shown_), baseline), shown_);

    if (shown_.size() < text_.size()) { // only the right end is shown: the mark before it
        const qreal markHeight = kMarkHeight * ink.height();
        const qreal markWidth = kMarkWidth * ink.height();
        const qreal markMiddle = baseline + ink.center().y();
        const QPolygonF mark({QPointF(kInset, markMiddle),
                              QPointF(kInset + markWidth, markMiddle - markHeight / 2),
                              QPointF(kInset + markWidth, markMiddle + markHeight / 2)});
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(kFigureColour);
        painter.drawPolygon(mark);
    }
}

} // namespace calc
