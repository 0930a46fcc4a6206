// ReadoutLabel: the calculator's display. Black seven-segment figures on
// yellow, right-aligned, in a border one device pixel wide at every scale.
// A text too wide for it is first drawn smaller, down to a readable floor,
// then shows its rightmost part after a small left-pointing triangle, a mark
// that no figure, separator or sign looks like. The whole text is always what
// assistive technology reads, and its tooltip (in lines of a fixed length
// when it is long, so that it fits on the screen).
//
// The window opens showing "0,", and the build draws the display showing it
// at the common pixel ratios (picture-render, with this very class). Until
// the window settles it after its first frame, the display shows that
// picture and measures nothing, so the first frame waits for neither Qt's
// font database nor fontconfig; from then on it measures and draws with the
// fonts.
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

    static constexpr qreal kPointSize = 18.0;
    static constexpr qreal kFloorPointSize = 7.0;

    // The text the calculator opens with, which the build draws the display
    // showing; and where it leaves those pictures (svg_render.h).
    [[nodiscard]] static QString OpeningText();
    [[nodiscard]] static QString PictureResource();

    // Until Settle(), the opening text is shown from the build's picture at
    // the widget's pixel ratio, and no text is measured. Any other text, or
    // a pixel ratio the build drew no picture at, settles it at once.
    void StartFromPicture();

    // Measures and draws the text with the fonts from now on, and repaints:
    // where this machine's fonts draw it otherwise than the build's did, the
    // display then shows their drawing.
    void Settle();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void Measure();
    void Fit();

    QString text_;
    QString shown_;
    QFont font_;
    QFont shownFont_;
    bool settled_ = true;
    QPixmap picture_; // the opening text as the build drew it, until settled
};

} // namespace calc
