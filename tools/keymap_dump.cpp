// calcolatrice-keymap: prints every control of the calculator's window, one
// per line, TAB-separated: object name; left, top, width and height in
// logical pixels; what it is (key, off, display, face, memory); and the
// name assistive technology reads for it (empty where it has none). Scripts
// that drive the real window take their click points and key names from it.
#include "window/key_table.h"

#include <cstdio>
#include <string_view>

namespace {

std::string_view KindName(calc::ControlKind kind)
{
    switch (kind) {
    case calc::ControlKind::Hotspot: return "key";
    case calc::ControlKind::OffKey: return "off";
    case calc::ControlKind::Readout: return "display";
    case calc::ControlKind::Face: return "face";
    case calc::ControlKind::MemoryLabel: return "memory";
    }
    return "?";
}

} // namespace

int main()
{
    for (const auto& control : calc::kControls) {
        const QRect r = calc::TwipsToPixels(control.rect);
        const std::string_view kind = KindName(control.kind);
        std::printf("%s\t%d\t%d\t%d\t%d\t%.*s\t%.*s\n", qPrintable(calc::ObjectName(control)), r.left(), r.top(),
                    r.width(), r.height(), static_cast<int>(kind.size()), kind.data(),
                    static_cast<int>(control.accessibleName.size()), control.accessibleName.data());
    }
    return 0;
}
