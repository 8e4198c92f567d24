// The spline puzzle drawn by OpenGL in a real window (CTest runs these under xvfb-run):
// the main menu, and the game view's track in its colour set with the paddle and the
// target window.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/preferences.h"
#include "engine/particles/particle_system.h"
#include "engine/particles/particle_system_renderer.h"
#include "engine/render/png.h"
#include "engine/render/render_system.h"
#include "framework/core/config/environment_controller.h"
#include "framework/presentation/pool/behaviour_object_pool.h"
#include "framework/presentation/spline/bezier_spline.h"
#include "games/shared/game_layers.h"
#include "games/vexlet/particle_renderer.h"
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

// The particle view taken from a pool: its camera draws a burst on the view's layer into
// the texture, and the display in the middle of the screen shows the burst's colour; put
// back in the pool, the display shows nothing.
TEST_F(VexletWindowTest, TheParticleViewShowsWhatItsCameraDrawsOfItsLayer) {
    ParticleRenderer* view = nullptr;
    for (ParticleRenderer* r : engine::findObjectsOfType<ParticleRenderer>(true)) view = r;
    ASSERT_NE(view, nullptr);
    auto pool = std::make_shared<BehaviourObjectPool>();
    pool->returnObject(view->gameObject());
    ASSERT_EQ(pool->nextObjectThatMatches(view->gameObject()), view->gameObject());
    view->initParticleRenderer(ParticleRenderer::RendererStyle::medium);

    const engine::Color magenta(1.0f, 0.1f, 0.9f, 1.0f);
    engine::GameObject* burst = scenes().activeScene()->createObject("Burst");
    burst->setLayer(Tovin::GameLayers::kParticleView);
    auto* system = burst->addComponent<engine::ParticleSystem>();
    system->main().loop = true;
    system->main().startLifetime = engine::MinMaxFloat(100.0f);
    system->main().startSpeed = engine::MinMaxFloat(0.0f);
    system->main().startSize = engine::MinMaxFloat(4.0f);
    system->main().startColor = engine::MinMaxColor(magenta);
    system->emission().rateOverTime = 0.0f;
    system->emission().bursts = {engine::ParticleBurst{0.0f, 20, 1, 0.01f}};
    system->shape().radius = 0.1f;
    burst->addComponent<engine::ParticleSystemRenderer>();
    runFrames(5);
    const std::vector<std::uint8_t> shown = screen();
    ASSERT_EQ(shown.size(), static_cast<std::size_t>(kWidth * kHeight * 4));
    keep("_particles.png", shown);
    // The display's middle (256 reference pixels across, a quarter in this window).
    const engine::Color32 m(magenta);
    EXPECT_TRUE(near(pixelAt(shown, kWidth / 2, kHeight / 2), m, 30))
        << int(pixelAt(shown, kWidth / 2, kHeight / 2).r) << ","
        << int(pixelAt(shown, kWidth / 2, kHeight / 2).g) << ","
        << int(pixelAt(shown, kWidth / 2, kHeight / 2).b);
    EXPECT_LT(share(shown, m), 0.2f);  // only the display shows the layer

    pool->returnObject(view->gameObject());
    const std::vector<std::uint8_t> back = screen();
    EXPECT_FALSE(near(pixelAt(back, kWidth / 2, kHeight / 2), m, 30));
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
