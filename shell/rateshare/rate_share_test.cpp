/*
 * Covers the rating rules and the sharing of a picture, from the saved rating state to the intent
 * handed to the share sheet and the image file on disk. The plain share tests need no window: a
 * small sprite is the picture and a local share sheet records the intents. The window tests add a
 * real renderer and the menu, then read captured frames back from "ShareImage.png" and compare
 * pixels. The share sheet and the sprite registry are shared between tests, so the fixture clears
 * them on the way out.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/application.h"
#include "engine/core/clock.h"
#include "engine/platform/window.h"
#include "engine/render/camera.h"
#include "engine/render/gl_render_backend.h"
#include "engine/render/png.h"
#include "engine/render/render_system.h"
#include "engine/render/texture.h"
#include "framework/core/boot/frame_log_recorder.h"
#include "framework/core/config/environment_controller.h"
#include "framework/core/events/notification_server.h"
#include "framework/core/log/zdebug.h"
#include "framework/core/state/game_state_controller.h"
#include "framework/core/state/game_state_list.h"
#include "framework/core/state/per_game_storage.h"
#include "framework/core/storage/system_helper.h"
#include "framework/presentation/animation/animation_helper.h"
#include "framework/presentation/menu/menu_controller.h"
#include "framework/presentation/menu/panel_helper.h"
#include "framework/services/device/android_bridges.h"
#include "shell/rateshare/rate_me_controller.h"
#include "shell/rateshare/share_controller.h"
#include "shell/scenes/outreach_scene.h"
#include "shell/scenes/scene_building.h"
#include "testing/engine_fixture.h"
#include "testing/framework/framework_fixture.h"
#include "testing/framework/state_test_support.h"

namespace {

class RateMeTest : public FrameworkFixture {
  protected:
    void SetUp() override {
        FrameworkFixture::SetUp();
        state = createObject("State")->addComponent<GameStateController>();
        // The state controller must be up before the rate controller boots, since that boot reads
        // the saved list.
        state->bootstrap([] {});
        runFrames(2);
        EnvironmentController::addEnvironmentValueForKey("1.2.3", "bundleversion");
        rate = createObject("Rate")->addComponent<RateMeController>();
        rate->bootstrap();
    }
    // A new controller reading the saved list, as after a restart.
    RateMeController* restart() {
        auto* fresh = createObject("Rate2")->addComponent<RateMeController>();
        fresh->bootstrap();
        return fresh;
    }
    // How many of n calls offer the rate button.
    int offers(RateMeController* c, int n = 200) {
        int yes = 0;
        // Every call makes its own random draw once the version and time checks pass, so the sum
        // is about half of n; if either check fails it is exactly 0.
        for (int i = 0; i < n; ++i) yes += c->canShowRateButtonAfterLevelWin() ? 1 : 0;
        return yes;
    }
    GameStateController* state = nullptr;
    RateMeController* rate = nullptr;
};

TEST_F(RateMeTest, TheRateButtonWaitsThirtySixHoursAfterAPromptAndThatSurvivesARestart) {
    EXPECT_EQ(rate->lastRatedVersion, "none");
    const int first = offers(rate);
    EXPECT_GT(first, 40);  // a fair coin on the first run
    EXPECT_LT(first, 160);
    // Prompting records the current time, so the same controller goes from about half to no offers
    // at once.
    rate->showRateMe();
    EXPECT_EQ(offers(rate), 0);
    RateMeController* again = restart();
    EXPECT_EQ(offers(again), 0);
    harness().setUtcNow(engine::Clock::utcNow().addHours(35.9));
    EXPECT_EQ(offers(again), 0);
    // The two moves add up to 36.1 hours, just over the limit that the first one stayed below.
    harness().setUtcNow(engine::Clock::utcNow().addHours(0.2));
    EXPECT_GT(offers(again), 0);
    // Flags, version, date and level: one entry each.
    EXPECT_EQ(GameStateList("ratem").items().size(), 4u);
}

TEST_F(RateMeTest, ARatedVersionCountsByItsFirstThreeCharacters) {
    rate->userAgreedToRate();
    EXPECT_TRUE(rate->shouldRewardUser());
    // The player was never prompted here, so it is the rated version and not the 36-hour wait that
    // blocks the offers.
    EXPECT_EQ(offers(rate), 0);
    EnvironmentController::addEnvironmentValueForKey("1.2.9", "bundleversion");
    EXPECT_EQ(offers(rate), 0);
    EnvironmentController::addEnvironmentValueForKey("1.3.0", "bundleversion");
    EXPECT_GT(offers(rate), 0);

    int rewards = 0;
    NotificationServer::instance().addObserver(createObject("o"), "RewardUserForRating", [&] { ++rewards; });
    rate->rewardUser();
    EXPECT_EQ(rewards, 1);
    // Asking a fresh controller checks the saved flag and not just the field in memory.
    EXPECT_FALSE(restart()->shouldRewardUser());
}

TEST_F(RateMeTest, TheLevelSequenceAndTheReviewPage) {
    EnvironmentController::addEnvironmentValueForKey("3", "first level to show rate me");
    // Starting at 3, the levels are 3, 8, 14, 21, 29, as each gap is one larger than the one
    // before. The pairs test values on a level and just below it.
    const struct {
        int last;
        int next;
    } cases[] = {{0, 3}, {2, 3}, {3, 8}, {8, 14}, {20, 21}, {21, 29}};
    for (const auto& c : cases) {
        rate->lastPromptedLevel = c.last;
        EXPECT_EQ(rate->getNextLevelToPromptInSequence(), c.next) << c.last;
    }
    RateMeController::showRateMeSite();
    EXPECT_TRUE(engine::Application::openedURLs().empty());
    EnvironmentController::addEnvironmentValueForKey("https://store.example/review", "app review url");
    RateMeController::showRateMeSite();
    ASSERT_EQ(engine::Application::openedURLs().size(), 1u);
}

TEST_F(RateMeTest, TheBooterStopsTheChainWithoutAController) {
    engine::destroy(rate->gameObject());
    // Destruction is given a frame to finish; until then the old controller could still be found.
    runFrames(1);
    auto* booter = createObject("Booter")->addComponent<RateMeControllerBooter>();
    bool completed = false;
    booter->bootstrap([&] { completed = true; });
    // The booter returns before calling the completion, so the items after it in the boot chain
    // would not run.
    EXPECT_FALSE(completed);
}

class ShareTest : public FrameworkFixture {
  protected:
    void SetUp() override {
        FrameworkFixture::SetUp();
        // The recorded intents are static state, so the list is emptied before the test as well as
        // after it.
        AndroidShare::resetLocalShareSheet();
        ZDebug::SetLogLevel(ZDebug::LogLevel::All);
        auto* storage = createObject("Storage")->addComponent<GameSpecificStorage>();
        auto picture = std::make_shared<engine::Texture2D>(3, 2);
        // Four bytes for each of the 3 by 2 pixels, 24 in total.
        std::vector<std::uint8_t> rgba(3 * 2 * 4, 200);
        picture->setPixels(3, 2, rgba);
        engine::Sprites::add("SharePicture", picture);
        // Storage holds only the sprite's name, so the picture has to be registered under the same
        // name to be found.
        storage->shareImage = "SharePicture";
        createObject("Share")->addComponent<ShareController>();
        // `done` rises once for each share that reports completion, which lets the tests tell a
        // finished share from one that failed or never began.
        NotificationServer::instance().addObserver(createObject("o"), "NativeShareDidComplete", [this] { ++done; });
    }
    void TearDown() override {
        AndroidShare::resetLocalShareSheet();
        engine::Sprites::clear();
        FrameworkFixture::TearDown();
    }
    int done = 0;
};

TEST_F(ShareTest, ShareWritesTheImageAndHandsTheIntentToTheShareSheet) {
    EnvironmentController::addEnvironmentValueForKey("yes", "include url with share");
    EnvironmentController::addEnvironmentValueForKey("https://fernlot.example/game", "shareurl");
    ShareController::ShareScreenshot("I scored 12");
    // The sprite's unusual 3 by 2 size, read back from the written file, shows that it is this
    // picture that was saved.
    const std::string path = *SystemHelper::documentFilePath("ShareImage.png");
    int w = 0, h = 0;
    std::vector<std::uint8_t> rgba;
    ASSERT_TRUE(engine::Png::read(path, w, h, rgba));
    EXPECT_EQ(w, 3);
    EXPECT_EQ(h, 2);
    const auto& intents = AndroidShare::localShareSheet().intents;
    ASSERT_EQ(intents.size(), 1u);
    // The address is appended to the text after a single space because the setting above asks for
    // it.
    EXPECT_EQ(intents[0].text, "I scored 12 https://fernlot.example/game");
    EXPECT_EQ(intents[0].type, "image/png");
    EXPECT_EQ(intents[0].stream, path);
    EXPECT_EQ(done, 1);
}

TEST_F(ShareTest, PlainTextWithoutAFileAndAFailingShareSheetPostsNothing) {
    // The file does not exist, so the share falls back to text alone and the type becomes
    // "text/plain".
    AndroidShare::showNativeShare("Header", "Hello", "", "/no/such/file.png");
    ASSERT_EQ(AndroidShare::localShareSheet().intents.size(), 1u);
    EXPECT_EQ(AndroidShare::localShareSheet().intents[0].text, "Hello ");  // empty link: a trailing space
    EXPECT_EQ(AndroidShare::localShareSheet().intents[0].type, "text/plain");
    EXPECT_EQ(done, 1);
    FrameLogRecorder log;
    AndroidShare::localShareSheet().failWith = "the chooser did not start";
    AndroidShare::showNativeShare("Header", "Hello", "", "");
    // Still 1 from the first share: a sheet that fails logs its error and posts no completion.
    EXPECT_EQ(done, 1);
    EXPECT_EQ(log.count("[AndroidShare] showNativeShare - Error: the chooser did not start"), 1);
}

TEST_F(ShareTest, WithoutASharePictureNothingIsShared) {
    // The storage still names "SharePicture", but the name no longer leads to a sprite, so the
    // share stops before any intent is made.
    engine::Sprites::clear();
    ShareController::ShareScreenshot("text");
    EXPECT_TRUE(AndroidShare::localShareSheet().intents.empty());
    EXPECT_EQ(done, 0);
}

TEST_F(ShareTest, ACaptureWithoutPixelsFailsCleanly) {
    // An empty optional is not equal to false, so the check below also fails if the callback never
    // comes.
    std::optional<bool> result;
    ShareController::CaptureScreenshot([&](bool ok) { result = ok; });
    runFrames(3);
    EXPECT_EQ(result, false);
}

// In a window: the share panel is drawn by the menu, and the capture routine reads the
// frame back into "ShareImage.png"; a camera capture renders into a texture.
class ShareWindowTest : public ShareTest {
  protected:
    static constexpr int kWidth = 270;
    static constexpr int kHeight = 480;
    void SetUp() override {
        const char* display = std::getenv("DISPLAY");
        // The skip returns from SetUp at once, before a window or renderer is made, and the test
        // body does not run.
        if (display == nullptr || *display == '\0') GTEST_SKIP() << "no display (CTest runs this under xvfb-run)";
        ShareTest::SetUp();
        window = engine::Window::open("share test", kWidth, kHeight);
        if (!window) GTEST_SKIP() << "no OpenGL 3.3 window";
        // The OpenGL backend needs a current context, so it is created only after the window has
        // opened.
        system = std::make_unique<engine::RenderSystem>(engine::GlRenderBackend::create(nullptr));
        createObject("Helper")->addComponent<AnimationHelper>();
        engine::GameObject* ui = SceneBuilding::rootCanvas(scene(), "MenuCanvas", 0);
        auto* menu = ui->addComponent<MenuController>();
        menu->panelHelper = ui->addComponent<PanelHelper>();
        menu->myRect = ui->getComponent<engine::RectTransform>();
        menu->myScaler = ui->getComponent<engine::CanvasScaler>();
        SceneBuilding::panel(ui, "MainMenu", "Arcade");
        OutreachScene::build(scene(), ui);
        // The panels are added to the canvas before the menu controller boots.
        menu->bootstrap();
    }
    void TearDown() override {
        // The renderer goes first and the window last, so graphics objects are released while
        // their context still exists.
        system.reset();
        ShareTest::TearDown();
        window.reset();
    }
    void frames(int n) {
        // One pass takes the window's events, runs an engine frame that draws, and then presents
        // it, as a real main loop would.
        for (int i = 0; i < n; ++i) {
            window->pollEvents(engine());
            runFrames(1);
            window->present();
        }
    }
    std::unique_ptr<engine::Window> window;
    std::unique_ptr<engine::RenderSystem> system;
};

TEST_F(ShareWindowTest, TheSharePanelIsCapturedIntoTheShareImage) {
    ShareController::ShareScreenshot("I scored 12");
    ASSERT_TRUE(MenuController::panelIsShowing("NativeSharePanel"));
    // Gives the panel time to finish moving in, so the capture sees it at rest.
    frames(60);
    std::optional<bool> result;
    // No camera is passed, so the capture reads the window's own frame at the window's size.
    ShareController::CaptureScreenshot(nullptr, kWidth, kHeight, [&](bool ok) { result = ok; });
    frames(3);
    ASSERT_EQ(result, true);
    int w = 0, h = 0;
    std::vector<std::uint8_t> rgba;
    ASSERT_TRUE(engine::Png::read(*SystemHelper::documentFilePath("ShareImage.png"), w, h, rgba));
    ASSERT_EQ(w, kWidth);
    ASSERT_EQ(h, kHeight);
    // Near the left edge, halfway up: the panel's plain background.
    const engine::Color32 expected(SceneBuilding::kMenuBackground);
    // Row 240, column 4, four bytes per pixel: (240 * 270 + 4) * 4 = 259216. Widening before the
    // multiplication keeps the whole index in size_t.
    const std::size_t i = (static_cast<std::size_t>(h / 2) * w + 4) * 4;
    // A difference of up to 3 per channel is allowed for rounding in drawing and reading back.
    EXPECT_NEAR(rgba[i], expected.r, 3);
    EXPECT_NEAR(rgba[i + 1], expected.g, 3);
    EXPECT_NEAR(rgba[i + 2], expected.b, 3);
    EXPECT_EQ(rgba[i + 3], 255);
}

TEST_F(ShareWindowTest, ACameraCaptureKeepsAlphaOnlyForATransparentBackground) {
    auto* camera = createObject("Camera")->addComponent<engine::Camera>();
    // Both backgrounds go through the same camera, so anything the opaque capture left behind
    // would show up in the transparent one.
    for (float alpha : {1.0f, 0.25f}) {
        camera->setBackgroundColor(engine::Color(0.0f, 1.0f, 0.0f, alpha));
        std::optional<bool> result;
        ShareController::CaptureScreenshot(camera, 32, 16, [&](bool ok) { result = ok; });
        frames(4);
        ASSERT_EQ(result, true);
        int w = 0, h = 0;
        std::vector<std::uint8_t> rgba;
        ASSERT_TRUE(engine::Png::read(*SystemHelper::documentFilePath("ShareImage.png"), w, h, rgba));
        EXPECT_EQ(w, 32);
        EXPECT_EQ(rgba[1], 255);
        // An alpha of 0.25 is 63.75 out of 255, stored as 64; the opaque background must give a
        // full 255.
        EXPECT_EQ(rgba[3], alpha == 1.0f ? 255 : 64) << alpha;
        // The capture renders into a texture, and the camera must not keep it as its target
        // afterwards, or later frames would be drawn there instead of on screen.
        EXPECT_EQ(camera->targetTexture(), nullptr);
    }
}

}  // namespace
