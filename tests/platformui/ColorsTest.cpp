// Colour values of the settings files: red in the low byte, and desktop colours
// named by a value with the high byte set.
#include "Colors.h"

#include <QApplication>
#include <QPalette>

#include <gtest/gtest.h>

using namespace plat;

TEST(ColorValues, OrdinaryValuesKeepRedInTheLowByte)
{
    const struct { std::int32_t value; QColor color; } cases[] = {
        {0x0000FF, QColor(255, 0, 0)},
        {0x00FF00, QColor(0, 255, 0)},
        {0xFF0000, QColor(0, 0, 255)},
        {32768, QColor(0, 128, 0)},
        {65280, QColor(0, 255, 0)},
        {0x00FFFF, QColor(255, 255, 0)}, // yellow, not cyan
    };
    for (const auto &c : cases) {
        EXPECT_EQ(colorFromValue(c.value), c.color) << c.value;
        EXPECT_EQ(colorValue(c.color), c.value) << c.value;
    }
}

TEST(ColorValues, SystemColoursFollowThePalette)
{
    const QPalette p = QApplication::palette();
    EXPECT_EQ(systemColorValue(SystemColor::Window), -16777211);
    EXPECT_EQ(colorFromValue(-16777211), p.color(QPalette::Base));
    EXPECT_EQ(colorFromValue(systemColorValue(SystemColor::ButtonFace)), p.color(QPalette::Button));
    EXPECT_EQ(colorFromValue(systemColorValue(SystemColor::WindowText)), p.color(QPalette::Text));
    // An unknown desktop colour still gives a palette colour, never near-black bytes.
    EXPECT_EQ(colorFromValue(std::int32_t(0xFF000063u)), p.color(QPalette::Window));
}
