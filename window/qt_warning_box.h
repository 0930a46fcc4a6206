// The warning the engine may show, as a modal Qt message box over the
// calculator: warning icon, message, title and one OK button.
#pragma once

#include "platform/warning_service.h"

class QWidget;

namespace calc {

class QtWarningBox final : public WarningService {
public:
    explicit QtWarningBox(QWidget* parent) : parent_(parent) {}
    void ShowWarning(std::string_view message, std::string_view title) override;

private:
    QWidget* parent_;
};

} // namespace calc
