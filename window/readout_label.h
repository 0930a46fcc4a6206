// ReadoutLabel: the calculator's display. Black seven-segment figures on
// yellow, right-aligned, in a border one device pixel wide at every scale.
// A text too wide for it is first drawn smaller, down to a readable floor,
// then shows its rightmost part after a small left-pointing triangle, a mark
// that no figure, separator or sign looks like. The whole text is always what
// assistive technology reads, and its tooltip (in lines of a fixed length
// when it is long, so that it fits on the screen).
#pragma once

#include <QFont>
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

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void Fit();

    QString text_;
    QString shown_;
    QFont font_;
    QFont shownFont_;
};

} // namespace calc
