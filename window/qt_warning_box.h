// The warning the engine may show, as a modal Qt message box over the
// calculator: warning icon, message, title and one OK button.
#pragma once

#include "platform/warning_service.h"

#include <QPointer>

class QMessageBox;
class QWidget;

namespace calc {

class QtWarningBox final : public WarningService {
public:
    explicit QtWarningBox(QWidget* parent) : parent_(parent) {}
    void ShowWarning(std::string_view message, std::string_view title) override;

    // Puts the open box, if there is one, back over the calculator with the
    // keyboard: for when the calculator has been brought up over it.
    void BringToFront();

private:
    QWidget* parent_;
    QPointer<QMessageBox> open_;
    bool showAgain_ = false;
};

} // namespace calc
