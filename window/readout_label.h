// ReadoutLabel: the calculator's display. Black seven-segment figures on
// yellow, right-aligned, in a border one device pixel wide at every scale.
// A text too wide for it is first drawn smaller, down to a readable floor,
// then shows its rightmost part after a small left-pointing triangle, a mark
// that no figure, separator or sign looks like. The whole text is always what
// assistive technology reads, and its tooltip (in lines of a fixed length
// when it is long, so that it fits on the screen).
//
// The build draws the display showing the text the calculator opens with at
// the common pixel ratios (picture-render, with this very class; the
// pictures and their text in start_pictures.h). Until the window settles it
// after its first frame, the display shows that picture and measures
// nothing, so the first frame waits for neither Qt's font database nor
// fontconfig; from then on it measures and draws with the fonts. It goes
// from the picture to the text once, for good: when settled, when given
// another text, or when the picture does not fit (another ratio, another
// size, no picture drawn).
#pragma once

#include <QFont>
#include <QPixmap>
#include <QString>
#include <QWidget>

namespace calc {

class ReadoutLabel final : public QWidget {
public:
    explicit ReadoutLabel(QWidget* parent);

    void setText(const QString& text);
    [[nodiscard]] const QString& text() const { return text_; }

    // What is drawn and at which size, once fitted to the width: the whole
    // text, or only its right end when even the floor size is too large (the
    // mark before it is drawn, not part of the shown text).
    [[nodiscard]] const QString& shownText() const { return shown_; }
    [[nodiscard]] const QFont& shownFont() const { return shownFont_; }

    // The device pixels a display at this place in the window covers at this
    // pixel ratio: its edges rounded to whole device pixels, as Qt rounds a
    // widget's clip. The build's pictures of the display are these pixels.
    [[nodiscard]] static QRect DevicePixels(const QRectF& inWindow, qreal ratio);

    static constexpr qreal kPointSize = 18.0;
    static constexpr qreal kFloorPointSize = 7.0;

    // Until Settle(), the text the build's picture shows is shown from that
    // picture, read now for the widget's size and pixel ratio, and no text
    // is measured. Any other text, or no such picture, settles it at once.
    void StartFromPicture();
    [[nodiscard]] bool Settled() const { return settled_; }

    // Measures and draws the text with the fonts from now on, and repaints:
    // where this machine's fonts draw it otherwise than the build's did, the
    // display then shows their drawing.
    void Settle();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void ReadPicture();
    void SwitchToText();
    void Measure();
    void Fit();

    QString text_;
    QString shown_;
    QFont font_;
    QFont shownFont_;
    bool settled_ = true;
    QPixmap picture_; // the opening text as the build drew it, in device pixels, until settled
    qreal pictureRatio_ = 0; // the pixel ratio it was drawn at
    QSize pictureSize_; // the size it was read for
};

} // namespace calc
