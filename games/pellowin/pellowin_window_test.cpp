// The golf toy in a real window, reached from the game picker: its start panel, then the
// level with the ball at the tee, the flag and the water, and the aim arrow during a pull.
// Needs a display (CTest runs it under xvfb-run); skips without one.

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/game_object.h"
#include "engine/input/input.h"
#include "engine/math/color.h"
#include "framework/presentation/menu/menu_controller.h"
#include "games/pellowin/pellowin.h"
#include "games/pellowin/pellowin_control.h"
#include "testing/shell/boot_window_fixture.h"

namespace Pellowin {
namespace {

using engine::Color;
using engine::Vector2;
using engine::Vector3;

class PellowinWindowTest : public testsupport::BootWindowFixture {
  protected:
    void SetUp() override {
        BootWindowFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        boot({module()});
    }
    // The screen pixel of a world point: the camera shows 20 units over 960 pixels.
    static Vector2 pixelOf(Vector3 world) {
        return Vector2(270.0f + world.x * 48.0f, 480.0f + world.y * 48.0f);
    }
    bool shows(const std::vector<std::uint8_t>& shot, Vector3 world, Color colour) {
        const Vector2 p = pixelOf(world);
        return near(shot, static_cast<int>(p.x), static_cast<int>(p.y), colour);
    }
};

TEST_F(PellowinWindowTest, TheLevelShowsTheTeeTheFlagAndTheWaterAndAPullShowsTheArrow) {
    ASSERT_NO_FATAL_FAILURE(enterTheOnlyGame("StartPanel"));
    std::vector<std::uint8_t> shot = screenshot();
    EXPECT_TRUE(near(shot, 12, kHeight / 2, kMenuBackground)) << "the start panel";

    engine::Transform* start = nullptr;
    for (auto* t : engine::findObjectsOfType<engine::Transform>())
        if (t->gameObject()->name() == "StartButton") start = t;
    ASSERT_NE(start, nullptr);
    click(centreOf(start->gameObject()), 40);
    ASSERT_TRUE(MenuController::panelIsShowing("gamePanel"));
    shot = screenshot();
    EXPECT_TRUE(near(shot, 12, kHeight / 2, kBackground)) << "the course";
    EXPECT_TRUE(shows(shot, kTee, Color::white)) << "the ball at the tee";
    // The flag's green, left of its pole.
    EXPECT_TRUE(shows(shot, kFlag + Vector3(-0.36f * kFlagSize, 0.0f, 0.0f),
                      Color(0x2E / 255.0f, 0x7D / 255.0f, 0x32 / 255.0f, 1.0f)))
        << "the flag";
    EXPECT_TRUE(shows(shot, Vector3(-1.5f, 1.0f, 0.0f), kKillColour)) << "the water";
    const Vector3 aimAt = kTee + Vector3(0.0f, 1.4f, 0.0f);
    EXPECT_TRUE(shows(shot, aimAt, kBackground)) << "no arrow before a pull";

    // A pull straight down aims straight up: the arrow stands above the tee.
    const Vector2 down(270.0f, 600.0f);
    engine::Input::queueEvent(engine::InputEvent::mouseDown(down));
    runFrames(1);
    for (int step = 1; step <= 4; ++step) {
        engine::Input::queueEvent(
            engine::InputEvent::mouseMove(down - Vector2(0.0f, 40.0f * step)));
        runFrames(1);
    }
    shot = screenshot();
    EXPECT_FALSE(shows(shot, aimAt, kBackground)) << "the arrow above the tee";
    EXPECT_TRUE(shows(shot, kTee + Vector3(2.0f, 1.4f, 0.0f), kBackground)) << "and only there";
}

}  // namespace
}  // namespace Pellowin
