#include "readout_label.h"

#include <QAccessible>
#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace calc {
namespace {

constexpr int kBorder = 1;  // the fixed single border
constexpr int kPadding = 2; // between the border and the figures

} // namespace

ReadoutLabel::ReadoutLabel(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    // An LCD face first; DSEG14 Classic has every character a readout shows
    // (digits, ',', '-', 'E', '+'); a monospaced face as the last resort.
    font_.setFamilies({QStringLiteral("LcdD"), QStringLiteral("DSEG14 Classic"), QStringLiteral("monospace")});
    font_.setStyleHint(QFont::Monospace);
    font_.setPointSizeF(kPointSize);
    font_.setWeight(QFont::Normal);
    shownFont_ = font_;
}

void ReadoutLabel::setText(const QString& text)
{
    if (text == text_)
        return;
    text_ = text;
    setToolTip(text_);
    Fit();
    update();
    if (QAccessible::isActive()) {
        QAccessibleEvent nameChanged(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&nameChanged);
    }
}

void ReadoutLabel::resizeEvent(QResizeEvent*) { Fit(); }

void ReadoutLabel::Fit()
{
    const qreal room = width() - 2 * (kBorder + kPadding);
    shownFont_ = font_;
    shown_ = text_;
    const qreal fullWidth = QFontMetricsF(font_).horizontalAdvance(text_);
    if (fullWidth <= room || room <= 0)
        return;
    // Shrink in proportion, then step down until it fits or reaches the floor.
    qreal size = std::max(kFloorPointSize, std::floor(kPointSize * room / fullWidth * 2) / 2);
    for (;; size -= 0.5) {
        shownFont_.setPointSizeF(std::max(size, kFloorPointSize));
        if (size <= kFloorPointSize || QFontMetricsF(shownFont_).horizontalAdvance(text_) <= room)
            break;
    }
    const QFontMetricsF metrics(shownFont_);
    if (metrics.horizontalAdvance(text_) > room)
        shown_ = metrics.elidedText(text_, Qt::ElideLeft, room);
}

void ReadoutLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(255, 255, 0));
    painter.setPen(Qt::black);
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    painter.setFont(shownFont_);
    const int inset = kBorder + kPadding;
    painter.drawText(rect().adjusted(inset, kBorder, -inset, -kBorder), Qt::AlignRight | Qt::AlignVCenter, shown_);
}

} // namespace calc
