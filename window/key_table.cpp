/*
 * Builds the object name a control gets in the window from its table name and array index.
 */
#include "key_table.h"

#include <QString>

namespace calc {

QString ObjectName(const ControlDef& control)
{
    QString name = QString::fromLatin1(control.name.data(), static_cast<qsizetype>(control.name.size()));
    if (control.index >= 0)
        name += QString::number(control.index);
    return name;
}

} // namespace calc
