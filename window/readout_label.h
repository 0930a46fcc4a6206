// ReadoutLabel: the calculator's display. Black LCD-style figures on yellow,
// right-aligned, in a thin border. A text too wide for it is first drawn
// smaller, down to a readable floor, then shows its rightmost part after a
// leading ellipsis; the whole text is always its tooltip and what assistive
// technology reads.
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

    // What is drawn and at which size, once fitted to the width.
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
