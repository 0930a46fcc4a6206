// The engine's texts and the key table's names are UTF-8 in standard C++
// strings; the window shows them as Qt's.
#pragma once

#include <QString>

#include <string_view>

namespace calc {

[[nodiscard]] inline QString FromUtf8(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace calc
