#include "qt_warning_box.h"

#include <QMessageBox>

namespace calc {
namespace {
QString FromUtf8(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}
} // namespace

void QtWarningBox::ShowWarning(std::string_view message, std::string_view title)
{
    QMessageBox box(QMessageBox::Warning, FromUtf8(title), FromUtf8(message), QMessageBox::Ok, parent_);
    box.exec();
}

} // namespace calc
