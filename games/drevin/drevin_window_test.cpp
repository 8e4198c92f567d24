// The terrarium in a real window, reached from the game picker: the ground with the
// dinosaur, the sky after scrolling up, and the record panel's fill while recording.
// Needs a display (CTest runs it under xvfb-run); skips without one.

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/game_object.h"
#include "engine/input/input.h"
#include "engine/math/color.h"
#include "engine/ui/scroll_rect.h"
#include "framework/presentation/menu/menu_controller.h"
#include "games/drevin/drevin.h"
#include "testing/shell/boot_window_fixture.h"

namespace Drevin {
namespace {

using engine::Color;
using engine::Vector2;

class DrevinWindowTest : public testsupport::BootWindowFixture {
  protected:
    void SetUp() override {
        BootWindowFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        boot({module()});
    }
    static engine::GameObject* named(const char* name) {
        for (auto* t : engine::findObjectsOfType<engine::Transform>())
            if (t->gameObject()->name() == name && t->gameObject()->activeInHierarchy())
                return t->gameObject();
        return nullptr;
    }
    // The pixel of a world point: the camera shows 20 units over 960 pixels.
    static bool shows(const std::vector<std::uint8_t>& shot, float x, float y, Color colour) {
        return near(shot, static_cast<int>(270.0f + x * 48.0f),
                    static_cast<int>(480.0f + y * 48.0f), colour);
    }
    void drag(Vector2 from, Vector2 to) {
        engine::Input::queueEvent(engine::InputEvent::mouseDown(from));
        runFrames(1);
        for (int i = 1; i <= 8; ++i) {
            engine::Input::queueEvent(
                engine::InputEvent::mouseMove(from + (to - from) * (i / 8.0f)));
            runFrames(1);
        }
        engine::Input::queueEvent(engine::InputEvent::mouseUp(to));
        runFrames(2);
    }
};

Color hex(int rgb) {
    return Color(((rgb >> 16) & 255) / 255.0f, ((rgb >> 8) & 255) / 255.0f, (rgb & 255) / 255.0f,
                 1.0f);
}

TEST_F(DrevinWindowTest, TheTerrariumScrollsFromTheDinosaurToTheSunAndTheFillShowsRecording) {
    ASSERT_NO_FATAL_FAILURE(enterTheOnlyGame("StartPanel"));
    click(centreOf(named("StartButton")), 40);
    ASSERT_TRUE(MenuController::panelIsShowing("GamePanel"));
    std::vector<std::uint8_t> shot = screenshot();
    // At the bottom of the scroll the terrarium stands 10 units up: its dinosaur, at 14.4
    // below its middle, shows 4.4 below the screen's.
    EXPECT_TRUE(shows(shot, 0.65f, -4.4f, hex(0x3E8E41))) << "the dinosaur";
    EXPECT_TRUE(shows(shot, -4.5f, -8.5f, kGround)) << "the ground";

    // Pulling the picture down all the way shows the top: the sun, 15.5 above the middle.
    drag(Vector2(270.0f, 900.0f), Vector2(270.0f, 60.0f));
    drag(Vector2(270.0f, 900.0f), Vector2(270.0f, 60.0f));
    ASSERT_FLOAT_EQ(engine::findObjectOfType<engine::ScrollRect>()->verticalNormalizedPosition(),
                    1.0f);
    shot = screenshot();
    EXPECT_TRUE(shows(shot, 2.8f, 5.5f, hex(0xFFCA28))) << "the sun";
    EXPECT_FALSE(shows(shot, 0.65f, -4.4f, hex(0x3E8E41))) << "the dinosaur out of view";

    click(centreOf(named("RecordButton")), 40);
    ASSERT_TRUE(MenuController::panelIsShowing("RecordPanel"));
    shot = screenshot();
    EXPECT_TRUE(near(shot, 12, kHeight / 2, kRecordBackground)) << "the record panel";
    const Vector2 bar = centreOf(named("Fill"));
    const int left = static_cast<int>(bar.x - 180.0f);
    EXPECT_FALSE(near(shot, left, static_cast<int>(bar.y), kFillColour)) << "an empty fill";
    click(centreOf(named("RecordButton")), 180);  // three seconds of five
    shot = screenshot();
    EXPECT_TRUE(near(shot, left, static_cast<int>(bar.y), kFillColour)) << "the fill's left";
    EXPECT_FALSE(near(shot, static_cast<int>(bar.x + 180.0f), static_cast<int>(bar.y), kFillColour))
        << "not yet its right";
}

}  // namespace
}  // namespace Drevin
