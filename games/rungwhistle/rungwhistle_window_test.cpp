// The ladder game drawn by OpenGL in a real window (CTest runs these under xvfb-run): the
// climber's two arms on the ladder after a catch.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/render/png.h"
#include "games/rungwhistle/rungwhistle_test_support.h"
#include "testing/window_fixture.h"

namespace Rungwhistle {
namespace {

class RungwhistleWindowTest : public testsupport::WindowFixture<RungwhistleBootFixture<>> {
  protected:
    void SetUp() override {
        testsupport::WindowFixture<RungwhistleBootFixture<>>::SetUp();
        if (!IsSkipped() && !HasFatalFailure()) runFrames(5);  // laid out at the window's size
    }
    static bool near(engine::Color32 a, engine::Color32 b, int tolerance) {
        return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
               std::abs(a.b - b.b) <= tolerance;
    }
    static void keep(const char* name, const std::vector<std::uint8_t>& rgba) {
        if (const char* folder = std::getenv("RUNGWHISTLE_KEEP_SHOT"))
            engine::Png::writeAtomically(std::string(folder) + name, kWidth, kHeight, rgba);
    }
    // Where the hand's sphere shows nearest the camera (the mesh at its rest pose).
    static engine::Vector3 handFront(const LadderPlayerArm* arm) {
        return arm->meshParent->position() + engine::Vector3(0.0f, 0.0f, -0.15f);
    }
};

TEST_F(RungwhistleWindowTest, TheClimberHangsOnTheLadderByBothArms) {
    ASSERT_NO_FATAL_FAILURE(clickClimb());
    ASSERT_TRUE(runUntil([this] { return climber->playerState == PlayerState::Climbing; }, 300));
    runFrames(40);  // the bar has gone, the meshes rest
    const std::vector<std::uint8_t> shot = framePicture(2);
    ASSERT_EQ(shot.size(), static_cast<std::size_t>(kWidth * kHeight * 4));
    keep("_ladder.png", shot);

    EXPECT_TRUE(near(pixelAt(shot, 4, kHeight - 4), engine::Color32(kSky), 3)) << "the sky";
    const LadderPlayerArm* left = climber->leftArm.get();
    const LadderPlayerArm* right = climber->rightArm.get();
    EXPECT_TRUE(near(pixelAt(shot, *camera, handFront(left)), engine::Color32(kLeftArmColour), 25));
    EXPECT_TRUE(
        near(pixelAt(shot, *camera, handFront(right)), engine::Color32(kRightArmColour), 25));
    // Left on the left, right on the right.
    EXPECT_LT(camera->worldToScreenPoint(left->handPoint()).x,
              camera->worldToScreenPoint(right->handPoint()).x);
    // The rung the higher hand caught runs across the ladder between the hands.
    const LadderRung* caught = rungNear(*ladder, climber->HigherArm()->handPoint().y);
    ASSERT_NE(caught, nullptr);
    const engine::Vector3 middle(0.0f, caught->YPosition(), -0.045f);
    EXPECT_TRUE(near(pixelAt(shot, *camera, middle), engine::Color32(kRungColour), 25));
    // And the rungs above it show too, each where the ladder has it.
    int shownRungs = 0;
    for (const auto& rung : ladder->ladderRungs) {
        const engine::Vector3 s =
            camera->worldToScreenPoint(engine::Vector3(0.0f, rung->YPosition(), -0.045f));
        if (s.y < 0 || s.y >= kHeight) continue;
        const engine::Color32 c = pixelAt(shot, static_cast<int>(s.x), static_cast<int>(s.y));
        if (near(c, engine::Color32(kRungColour), 25)) ++shownRungs;
    }
    EXPECT_GE(shownRungs, 3);
}

}  // namespace
}  // namespace Rungwhistle
