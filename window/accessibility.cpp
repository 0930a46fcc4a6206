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

// The window, named by its caption. Its children are the controls that can
// be seen: the memory label, hidden under the face, is left out of the tree,
// so no screen reader can walk to the memory that no one else can see.
class CalculatorAccessible final : public QAccessibleWidget {
public:
    explicit CalculatorAccessible(QWidget* window) : QAccessibleWidget(window, QAccessible::Window) {}

    int childCount() const override { return static_cast<int>(Shown().size()); }

    QAccessibleInterface* child(int index) const override
    {
        const QList<QWidget*> shown = Shown();
        if (index < 0 || index >= shown.size())
            return nullptr;
        return QAccessible::queryAccessibleInterface(shown.at(index));
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        if (child == nullptr || child->object() == nullptr || !child->object()->isWidgetType())
            return -1;
        return static_cast<int>(Shown().indexOf(static_cast<QWidget*>(child->object())));
    }

private:
    QList<QWidget*> Shown() const
    {
        QList<QWidget*> shown;
        for (QObject* object : widget()->children()) {
            auto* control = qobject_cast<QWidget*>(object);
            if (control != nullptr && !control->isWindow() && !control->isHidden())
                shown.append(control);
        }
        return shown;
    }
};

QAccessibleInterface* Factory(const QString&, QObject* object)
{
    if (auto* readout = dynamic_cast<ReadoutLabel*>(object))
        return new ReadoutAccessible(readout);
    if (auto* window = dynamic_cast<Calculator*>(object))
        return new CalculatorAccessible(window);
    return nullptr;
}

} // namespace

void InstallAccessibility()
{
    static const bool installed = (QAccessible::installFactory(Factory), true);
    (void)installed;
}

} // namespace calc
