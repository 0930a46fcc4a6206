#include "accessibility.h"

#include "window/calculator.h"
#include "window/readout_label.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace calc {
namespace {

class ReadoutAccessible final : public QAccessibleWidget {
public:
    explicit ReadoutAccessible(ReadoutLabel* readout) : QAccessibleWidget(readout, QAccessible::StaticText) {}

    QString text(QAccessible::Text t) const override
    {
        const auto* readout = static_cast<const ReadoutLabel*>(widget());
        switch (t) {
        case QAccessible::Name:
        case QAccessible::Value: return readout->text();
        case QAccessible::Description: return QStringLiteral("display");
        default: return QAccessibleWidget::text(t);
        }
    }
};

QAccessibleInterface* Factory(const QString&, QObject* object)
{
    if (auto* readout = dynamic_cast<ReadoutLabel*>(object))
        return new ReadoutAccessible(readout);
    if (auto* window = dynamic_cast<Calculator*>(object))
        return new QAccessibleWidget(window, QAccessible::Window); // named by its caption
    return nullptr;
}

} // namespace

void InstallAccessibility()
{
    static const bool installed = (QAccessible::installFactory(Factory), true);
    (void)installed;
}

} // namespace calc
