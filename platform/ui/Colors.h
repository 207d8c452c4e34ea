// Colour values as the settings files and the shared records keep them: red in
// the low byte, then green and blue; a value with the high byte set names one of
// the desktop's own colours (window, button face, text, ...) by its low byte.
#pragma once

#include "PlatformUiExport.h"

#include <QColor>

#include <cstdint>

namespace plat {

// The desktop colours the settings refer to (low byte of a system colour value).
enum class SystemColor : std::uint8_t {
    Menu = 4,
    Window = 5,
    MenuText = 7,
    WindowText = 8,
    ButtonFace = 15,
};

constexpr std::int32_t systemColorValue(SystemColor c) { return std::int32_t(0xFF000000u | std::uint32_t(c)); }

// The colour a value stands for; system colours follow the application palette.
PLATFORMUI_EXPORT QColor colorFromValue(std::int32_t value);
// The value of an ordinary colour (alpha dropped).
PLATFORMUI_EXPORT std::int32_t colorValue(const QColor &color);

} // namespace plat
