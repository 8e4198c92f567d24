// The spline puzzle drawn by OpenGL in a real window (CTest runs these under xvfb-run):
// the main menu, and the game view's track in its colour set with the paddle and the
// target window.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/preferences.h"
#include "engine/render/png.h"
#include "engine/render/render_system.h"
#include "framework/core/config/environment_controller.h"
#include "framework/presentation/spline/bezier_spline.h"
#include "games/vexlet/vexlet_test_support.h"
#include "shell/scenes/scene_building.h"
#include "testing/window_fixture.h"

namespace Vexlet {
namespace {

class VexletWindowTest : public testsupport::WindowFixture<VexletBootFixture<>> {
  protected:
    void SetUp() override {
        testsupport::WindowFixture<VexletBootFixture<>>::SetUp();
        if (!IsSkipped() && !HasFatalFailure()) runFrames(5);  // laid out at the window's size
    }
    std::vector<std::uint8_t> screen() {
        runFrames(2);
        std::vector<std::uint8_t> rgba;
        int w = 0, h = 0;
        EXPECT_TRUE(system_->readFramePixels(rgba, w, h));
        return rgba;
    }
    static bool near(engine::Color32 a, engine::Color32 b, int tolerance = 12) {
        return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
               std::abs(a.b - b.b) <= tolerance;
    }
    static float share(const std::vector<std::uint8_t>& rgba, engine::Color32 c) {
        int hit = 0, total = 0;
        for (std::size_t i = 0; i + 3 < rgba.size(); i += 4 * 5) {
            ++total;
            hit += near(engine::Color32(rgba[i], rgba[i + 1], rgba[i + 2], 255), c, 8) ? 1 : 0;
        }
        return total > 0 ? static_cast<float>(hit) / static_cast<float>(total) : 0.0f;
    }
    static void keep(const char* name, const std::vector<std::uint8_t>& rgba) {
        if (const char* folder = std::getenv("VEXLET_KEEP_SHOT"))
            engine::Png::writeAtomically(std::string(folder) + name, kWidth, kHeight, rgba);
    }
};

TEST_F(VexletWindowTest, TheMainMenuIsDrawn) {
    const std::vector<std::uint8_t> menu = screen();
    ASSERT_EQ(menu.size(), static_cast<std::size_t>(kWidth * kHeight * 4));
    keep("_menu.png", menu);
    // The panel's backdrop and the orange buttons.
    EXPECT_GT(share(menu, engine::Color32(engine::Color(0.12f, 0.16f, 0.26f, 1.0f))), 0.25f);
    EXPECT_GT(share(menu, engine::Color32(SceneBuilding::kButtonColor)), 0.08f);
}

TEST_F(VexletWindowTest, TheGameViewShowsTheTrackInItsColourSetWithThePaddleAndTheWindow) {
    engine::Preferences::setString(EnvironmentController::gamePrefix() + "_FTUEComplete", "yes");
    press("MainMenu", "PlayButton");
    ASSERT_TRUE(MenuController::panelIsShowing("GameView"));
    Puzzle* p = puzzle();
    ASSERT_NE(p, nullptr);
    engine::Camera* camera = driver->gameCamera.get();
    ASSERT_NE(camera, nullptr);
    const std::vector<std::uint8_t> world = cameraPicture(*camera, 3);
    ASSERT_EQ(world.size(), static_cast<std::size_t>(kWidth * kHeight * 4));
    keep("_game.png", world);

    // The camera's background is the set's background; which set came is in the camera.
    const engine::Color32 background(camera->backgroundColor());
    EXPECT_TRUE(near(pixelAt(world, 2, kHeight - 3), background));
    const SplineColourSet* set = nullptr;
    for (const SplineColourSet& s : driver->colourSets) {
        if (near(s.backgroundColour, background, 1)) set = &s;
    }
    ASSERT_NE(set, nullptr) << "the background is one of the configured sets";

    // The track's middle wears the main colour where the window is not.
    const BezierSpline* spline = p->spline.get();
    const float h = p->windowHalfWidth();
    const float away = p->currentTargetPoint > 0.5f ? 0.15f : 0.85f;
    EXPECT_TRUE(near(pixelAt(world, *camera, spline->GetPoint(away)), set->mainColour))
        << "at t " << away;
    // The window, beside the target icon.
    const engine::Color32 window(engine::Color(1.0f, 0.97f, 0.80f, 1.0f));
    EXPECT_TRUE(
        near(pixelAt(world, *camera, spline->GetPoint(p->currentTargetPoint - 0.8f * h)), window));
    // The paddle at the track's middle: its red inner bar.
    EXPECT_TRUE(near(pixelAt(world, *camera, spline->GetPoint(0.5f)),
                     engine::Color32(0xE7, 0x4C, 0x3C, 255), 20));
}

}  // namespace
}  // namespace Vexlet
