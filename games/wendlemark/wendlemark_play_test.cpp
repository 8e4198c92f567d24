// The tap-tracking toy played end to end: the application's scenes boot straight into it
// (single-game mode); the ball starts by itself and a seeded player steers the paddle with
// the mouse through the input queue, following the ball late and off by a little, for
// three minutes of game time. The ball is never lost, the hits make it faster, and each
// reset launches it again from the middle at the base speed. (A paddle that moves while it
// touches the ball pushes it too, so the exact tenth a hit adds is the unit tests' to check.)

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/input/input.h"
#include "engine/physics3d/rigidbody.h"
#include "engine/render/camera.h"
#include "games/wendlemark/wendlemark.h"
#include "games/wendlemark/wendlemark_components.h"
#include "testing/shell/single_game_fixture.h"

namespace Wendlemark {
namespace {

using engine::Input;
using engine::InputEvent;
using engine::Vector2;
using engine::Vector3;

class WendlemarkPlayTest : public testsupport::SingleGameFixture<> {
  protected:
    void SetUp() override {
        SingleGameFixture::SetUp();
        bootInto(module(), std::string(kScene), "StartPanel");
    }
};

TEST_F(WendlemarkPlayTest, TheSteeredBallIsNeverLostAndEveryHitAndResetKeepsItsRule) {
    auto* ball = engine::findObjectOfType<BallMover>();
    ASSERT_NE(ball, nullptr);
    engine::Rigidbody* body = ball->myRigidBody.get();
    ASSERT_NE(body, nullptr);
    EXPECT_NEAR(body->velocity().magnitude(), 3.0f, 1e-3f) << "started by itself";
    engine::Camera* camera = engine::findObjectOfType<PaddleMover>()->targetCamera.get();
    ASSERT_NE(camera, nullptr);

    std::mt19937 random(8112u);
    std::normal_distribution<float> aimError(0.0f, 0.35f);
    std::uniform_int_distribution<int> lag(2, 8);
    int hits = 0;
    int resets = 0;
    int wrongResets = 0;
    float fastest = 0.0f;
    float previous = body->velocity().magnitude();
    int nextMove = 0;
    float aimX = 0.0f;
    const int frames = 60 * 180;
    for (int f = 0; f < frames; ++f) {
        if (f >= nextMove) {
            // Where the ball is now, off by a little, reached a few frames late.
            aimX = ball->transform()->position().x + aimError(random);
            nextMove = f + lag(random);
        }
        const Vector3 screen = camera->worldToScreenPoint(Vector3(aimX, -4.6f, 0.0f));
        Input::queueEvent(InputEvent::mouseMove(Vector2(screen.x, screen.y)));
        const int logged = log->count("Paddel Was Hit");
        runFrames(1);
        const Vector3 p = ball->transform()->position();
        ASSERT_LT(std::abs(p.x), 12.0f) << "frame " << f;
        ASSERT_LT(std::abs(p.y), 14.0f) << "frame " << f;
        const float now = body->velocity().magnitude();
        fastest = std::max(fastest, now);
        const int newHits = log->count("Paddel Was Hit") - logged;
        if (newHits > 0) {
            hits += newHits;
        } else if (std::abs(now - 3.0f) < 1e-3f && std::abs(previous - 3.0f) > 1e-3f) {
            ++resets;
            if (p.magnitude() > 0.2f || body->velocity().y >= 0.0f || body->velocity().x < 0.0f)
                ++wrongResets;
        }
        previous = now;
    }
    std::printf("[tap-tracking] %d hits, %d resets, fastest %.1f units a second\n", hits, resets,
                fastest);
    EXPECT_GT(hits, 10);
    EXPECT_GT(resets, 3);
    EXPECT_GT(fastest, 3.3f) << "the hits made it faster";
    EXPECT_EQ(wrongResets, 0);
    EXPECT_EQ(errorLines(), std::vector<std::string>{});
}

}  // namespace
}  // namespace Wendlemark
