// The hammer game drawn by OpenGL in a real window (CTest runs these under xvfb-run): a
// round in play, seen by the gameplay camera, with the lit floor, the figure, its hammer
// swung out and the zombies walking in; and the start screen.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/camera_rig/camera_brain.h"
#include "engine/render/png.h"
#include "games/mallowcrag/mallowcrag_test_support.h"
#include "games/mallowcrag/tuning.h"
#include "testing/window_fixture.h"

namespace Mallowcrag {
namespace {

class MallowcragWindowTest : public testsupport::WindowFixture<MallowcragBootFixture<>> {
  protected:
    void SetUp() override {
        testsupport::WindowFixture<MallowcragBootFixture<>>::SetUp();
        if (!IsSkipped() && !HasFatalFailure()) runFrames(5);  // laid out at the window's size
    }
    static int distance(engine::Color32 a, engine::Color32 b) {
        return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
    }
    // Whether a lit surface of that colour could give this pixel: the same hue, within the
    // light's range of brightness.
    static bool litLike(engine::Color32 pixel, const engine::Color& colour) {
        const float r = pixel.r / 255.0f, g = pixel.g / 255.0f, b = pixel.b / 255.0f;
        const float brightness = (r + g + b) / (colour.r + colour.g + colour.b);
        if (brightness < 0.2f || brightness > 1.5f) return false;
        return std::abs(r - colour.r * brightness) < 0.12f &&
               std::abs(g - colour.g * brightness) < 0.12f &&
               std::abs(b - colour.b * brightness) < 0.12f;
    }
    static void keep(const char* name, const std::vector<std::uint8_t>& rgba) {
        if (const char* folder = std::getenv("MALLOWCRAG_KEEP_SHOT"))
            engine::Png::writeAtomically(std::string(folder) + name, kWidth, kHeight, rgba);
    }
    // The share of sampled pixels near a colour.
    static float share(const std::vector<std::uint8_t>& rgba, const engine::Color& colour) {
        int hit = 0, total = 0;
        for (std::size_t i = 0; i + 3 < rgba.size(); i += 4 * 3) {
            ++total;
            hit += litLike(engine::Color32(rgba[i], rgba[i + 1], rgba[i + 2], 255), colour) ? 1 : 0;
        }
        return total > 0 ? static_cast<float>(hit) / static_cast<float>(total) : 0.0f;
    }
};

TEST_F(MallowcragWindowTest, ARoundInPlayShowsTheFloorTheFigureItsHammerAndTheZombies) {
    harness().seedRandom(3);
    press("StartPanel", "PlayButton");
    // Swung out from the start, the hammer keeps the walkers off while more rise.
    hold();
    ASSERT_TRUE(runUntil([this] { return spawner->spawnCount >= 3; }, 60 * 15));
    ASSERT_EQ(GameplayManager::currentState(), RoundState::Playing);
    engine::Camera* camera = CameraManager::GetCamera();
    ASSERT_NE(camera, nullptr);
    ASSERT_TRUE(gameplayCameraLive());
    ASSERT_FALSE(camera->gameObject()->getComponent<engine::CameraBrain>()->isBlending());
    const std::vector<std::uint8_t> world = cameraPicture(*camera, 2);
    ASSERT_EQ(world.size(), static_cast<std::size_t>(kWidth * kHeight * 4));
    keep("_round.png", world);
    camera->setTargetTexture(nullptr);
    const std::vector<std::uint8_t> screen = framePicture(2);
    keep("_round_screen.png", screen);
    release();
    ASSERT_EQ(screen.size(), world.size());
    // Over the floor, the score at the top of the screen in its light colour.
    int scorePixels = 0;
    for (int y = kHeight * 85 / 100; y < kHeight * 97 / 100; ++y) {
        for (int x = kWidth / 3; x < kWidth * 2 / 3; ++x) {
            scorePixels += distance(pixelAt(screen, x, y),
                                    engine::Color32(engine::Color(1.0f, 0.97f, 0.88f, 1.0f))) < 60
                               ? 1
                               : 0;
        }
    }
    EXPECT_GT(scorePixels, 30);

    // The sky round the floor, and the floor itself beside the figure.
    EXPECT_LT(distance(pixelAt(world, 2, kHeight - 3), engine::Color32(Tuning::kSky)), 12);
    EXPECT_TRUE(
        litLike(pixelAt(world, *camera, engine::Vector3(-4.0f, 0.0f, 1.0f)), Tuning::kFloorColour));
    EXPECT_GT(share(world, Tuning::kFloorColour), 0.2f);
    // The figure at the centre, in its colour (its head, seen from above).
    EXPECT_TRUE(
        litLike(pixelAt(world, *camera,
                        player->transform()->position() + engine::Vector3(0.0f, 1.02f, 0.0f)),
                Tuning::kFigureColour));
    // The head swung out, and the links between.
    ASSERT_FLOAT_EQ(hammer->HammerPositionAlpha(), 1.0f);
    // The figure spins fast, so the head is looked for all round its circle: it covers a
    // few degrees of it in the head's colour, and nothing else there has that colour.
    const engine::Vector3 centreOfSpin = player->transform()->position();
    const float reach = hammer->hammerHead->localPosition().z;
    int headSamples = 0;
    for (int i = 0; i < 360; ++i) {
        const float a = static_cast<float>(i) * 3.14159265f / 180.0f;
        const engine::Vector3 at =
            centreOfSpin +
            engine::Vector3(std::cos(a) * reach, Tuning::kChainHeight, std::sin(a) * reach);
        headSamples += litLike(pixelAt(world, *camera, at), Tuning::kHeadColour) ? 1 : 0;
    }
    EXPECT_GE(headSamples, 4);
    EXPECT_LE(headSamples, 40);
    // Each zombie risen above the floor shows its green head.
    int seen = 0;
    for (Zombie* z : shownZombies()) {
        if (z->isDead || z->transform()->position().y < -0.1f) continue;
        const engine::Vector3 head =
            z->meshTransform->transformPoint(engine::Vector3(0.0f, 1.2f, 0.05f));
        EXPECT_TRUE(litLike(pixelAt(world, *camera, head), Tuning::kZombieSkin))
            << "zombie at " << z->transform()->position().x << ", " << z->transform()->position().z;
        ++seen;
    }
    EXPECT_GE(seen, 1);
}

TEST_F(MallowcragWindowTest, TheStartScreenShowsTheFigureCloseUpUnderTheTitle) {
    engine::Camera* camera = CameraManager::GetCamera();
    ASSERT_NE(camera, nullptr);
    const std::vector<std::uint8_t> frame = framePicture(3);
    ASSERT_EQ(frame.size(), static_cast<std::size_t>(kWidth * kHeight * 4));
    keep("_start.png", frame);
    EXPECT_FALSE(gameplayCameraLive());
    // Close up, the figure and its ring fill a good part of the screen.
    EXPECT_GT(share(frame, Tuning::kFigureColour), 0.04f);
    EXPECT_TRUE(
        litLike(pixelAt(frame, *camera, engine::Vector3(0.0f, 0.5f, 0.0f)), Tuning::kFigureColour));
    // The orange Play button.
    engine::GameObject* play = button("StartPanel", "PlayButton");
    ASSERT_NE(play, nullptr);
    const engine::Vector2 at = centre(play);
    EXPECT_LT(distance(pixelAt(frame, static_cast<int>(at.x) - 40, static_cast<int>(at.y)),
                       engine::Color32(SceneBuilding::kButtonColor)),
              40);
}

}  // namespace
}  // namespace Mallowcrag
