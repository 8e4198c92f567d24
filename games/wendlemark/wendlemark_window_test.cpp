// The tap-tracking toy in a real window, reached from the game picker: the ball in the
// middle, the player's paddle along the bottom where the mouse steers it, the mirroring
// paddle along the top and the side paddles. Needs a display (CTest runs it under
// xvfb-run); skips without one.

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/game_object.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "framework/presentation/menu/menu_controller.h"
#include "games/wendlemark/wendlemark.h"
#include "games/wendlemark/wendlemark_components.h"
#include "testing/shell/boot_window_fixture.h"

namespace Wendlemark {
namespace {

using engine::Vector2;
using engine::Vector3;

class WendlemarkWindowTest : public testsupport::BootWindowFixture {
  protected:
    void SetUp() override {
        BootWindowFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        boot({module()});
    }
    bool shows(const std::vector<std::uint8_t>& shot, const engine::Camera& camera, Vector3 at,
               engine::Color colour) {
        const Vector3 p = camera.worldToScreenPoint(at);
        return near(shot, static_cast<int>(p.x), static_cast<int>(p.y), colour);
    }
};

TEST_F(WendlemarkWindowTest, TheBallAndThePaddlesShowAndTheMouseSteersThePlayersPaddle) {
    ASSERT_NO_FATAL_FAILURE(enterTheOnlyGame("StartPanel"));
    // The mouse towards the right: the paddle follows it there.
    engine::Input::queueEvent(engine::InputEvent::mouseMove(Vector2(400.0f, 300.0f)));
    runFrames(20);
    auto* ball = engine::findObjectOfType<BallMover>();
    auto* player = engine::findObjectOfType<PaddleMover>();
    auto* top = engine::findObjectOfType<PaddleMoverAuto>();
    ASSERT_NE(ball, nullptr);
    const engine::Camera& camera = *player->targetCamera.get();
    const std::vector<std::uint8_t> shot = screenshot();
    EXPECT_TRUE(near(shot, 8, kHeight / 2, kBackground)) << "the arena";
    EXPECT_TRUE(shows(shot, camera, ball->transform()->position(), kBallColour)) << "the ball";
    const Vector3 paddleAt = player->transform()->position();
    EXPECT_GT(camera.worldToScreenPoint(paddleAt).x, 380.0f) << "steered to the mouse's x";
    EXPECT_TRUE(shows(shot, camera, paddleAt, kPlayerColour)) << "the player's paddle";
    EXPECT_TRUE(shows(shot, camera, top->transform()->position(), kAutoColour)) << "the top one";
    for (auto* side : engine::findObjectsOfType<PaddleMoverAutoSides>())
        EXPECT_TRUE(shows(shot, camera, side->transform()->position(), kAutoColour))
            << side->gameObject()->name();
}

}  // namespace
}  // namespace Wendlemark
