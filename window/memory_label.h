// MemoryLabel: the memory register as the window holds it, a whole number
// under the face, never seen. It is a plain widget rather than a text label
// so that nothing of it reaches assistive technology: a label would announce
// every new memory value as its name, and the memory is no one's to hear.
#pragma once

#include <QString>
#include <QWidget>

namespace calc {

class MemoryLabel final : public QWidget {
public:
    explicit MemoryLabel(QWidget* parent) : QWidget(parent) { hide(); }

    void setText(const QString& text) { text_ = text; }
    [[nodiscard]] const QString& text() const { return text_; }

private:
    QString text_;
};

} // namespace calc
