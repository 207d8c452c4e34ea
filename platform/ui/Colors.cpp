/*
 * Converts between stored colour integers and QColor in both directions, with system colour values
 * looked up in the current application palette.
 */
#include "Colors.h"

#include <QApplication>
#include <QPalette>

namespace plat {

QColor colorFromValue(std::int32_t value)
{
    const auto u = std::uint32_t(value);
    // Only an all-ones high byte marks a system colour; any other high byte is ignored and the
    // value is read as RGB.
    if ((u & 0xFF000000u) == 0xFF000000u) {
        const QPalette p = QApplication::palette();
        switch (SystemColor(u & 0xFF)) {
        case SystemColor::Window: return p.color(QPalette::Base);
        case SystemColor::WindowText: return p.color(QPalette::Text);
        case SystemColor::ButtonFace: return p.color(QPalette::Button);
        case SystemColor::Menu: return p.color(QPalette::Window);
        case SystemColor::MenuText: return p.color(QPalette::WindowText);
        }
        // A low byte that names none of the listed system colours falls back to the palette's
        // window colour.
        return p.color(QPalette::Window);
    }
    // Example: 0x00332211 gives red 0x11, green 0x22 and blue 0x33.
    return QColor(int(u & 0xFF), int((u >> 8) & 0xFF), int((u >> 16) & 0xFF));
}

std::int32_t colorValue(const QColor &color)
{
    return std::int32_t(std::uint32_t(color.red()) | (std::uint32_t(color.green()) << 8)
                        | (std::uint32_t(color.blue()) << 16));
}

} // namespace plat
