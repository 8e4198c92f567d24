/*
 * Checks the shared screen settings from their defaults, through accepted and refused values, back
 * to the defaults, since later tests see the same static state.
 */
#include "engine/render/screen.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/console.h"

namespace engine {
namespace {

TEST(Screen, DefaultsToAPortraitPhoneAndRefusesEmptySizes) {
    Screen::reset();
    EXPECT_EQ(Screen::width(), 1080);
    EXPECT_EQ(Screen::height(), 1920);
    EXPECT_GT(Screen::dpi(), 0.0f);

    ConsoleCapture log;
    Screen::setSize(1920, 1080);
    Screen::setDpi(0);  // unknown density is allowed
    EXPECT_EQ(log.count(LogType::Warning), 0u);
    // Four refused calls give four warnings and leave 1920 x 1080 and density 0 standing.
    Screen::setSize(0, 100);
    Screen::setSize(100, -1);
    Screen::setDpi(-1);
    Screen::setDpi(NAN);
    EXPECT_EQ(log.count(LogType::Warning), 4u);
    EXPECT_EQ(Screen::width(), 1920);
    EXPECT_EQ(Screen::height(), 1080);
    EXPECT_EQ(Screen::dpi(), 0.0f);

    Screen::reset();
    EXPECT_EQ(Screen::width(), 1080);
}

}  // namespace
}  // namespace engine
