// Sharing: the share picture and the local share sheet; in a window, the share panel of
// the outreach scene drawn and captured into the share image.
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

// These tests follow a share from a named picture or a captured frame, through "ShareImage.png" in
// the documents folder, to the intent recorded by the local share sheet. The fixture registers a
// small picture, points the per-game storage at it, and counts completion notifications in `done`.
// The share sheet and the sprite registry are static state shared by the tests, so set-up and
// tear-down put them back. The windowed fixture below adds a window, a renderer and a menu, and
// must release them in a fixed order.
class ShareTest : public FrameworkFixture {
  protected:
    void SetUp() override {
        FrameworkFixture::SetUp();
        AndroidShare::resetLocalShareSheet();
        ZDebug::SetLogLevel(ZDebug::LogLevel::All);
        auto* storage = createObject("Storage")->addComponent<GameSpecificStorage>();
        auto picture = std::make_shared<engine::Texture2D>(3, 2);
        // Four bytes per pixel: 3 * 2 * 4 = 24 bytes, all 200. Width and height differ, so a swap
        // of the two would show when the PNG is read back.
        std::vector<std::uint8_t> rgba(3 * 2 * 4, 200);
        picture->setPixels(3, 2, rgba);
        engine::Sprites::add("SharePicture", picture);
        // The storage holds only the picture's name, so clearing the sprite registry is enough to
        // leave a share without a picture.
        storage->shareImage = "SharePicture";
        createObject("Share")->addComponent<ShareController>();
        NotificationServer::instance().addObserver(createObject("o"), "NativeShareDidComplete",
                                                   [this] { ++done; });
    }
    void TearDown() override {
        AndroidShare::resetLocalShareSheet();
        engine::Sprites::clear();
        FrameworkFixture::TearDown();
    }
    int done = 0;
};

// The shared text is the message, one space, then the link from the environment values. The
// intent's stream must be the path of the file just written.
TEST_F(ShareTest, ShareWritesTheImageAndHandsTheIntentToTheShareSheet) {
    EnvironmentController::addEnvironmentValueForKey("yes", "include url with share");
    EnvironmentController::addEnvironmentValueForKey("https://fernlot.example/game", "shareurl");
    ShareController::ShareScreenshot("I scored 12");
    const std::string path = *SystemHelper::documentFilePath("ShareImage.png");
    int w = 0, h = 0;
    std::vector<std::uint8_t> rgba;
    ASSERT_TRUE(engine::Png::read(path, w, h, rgba));
    EXPECT_EQ(w, 3);
    EXPECT_EQ(h, 2);
    const auto& intents = AndroidShare::localShareSheet().intents;
    ASSERT_EQ(intents.size(), 1u);
    EXPECT_EQ(intents[0].text, "I scored 12 https://fernlot.example/game");
    EXPECT_EQ(intents[0].type, "image/png");
    EXPECT_EQ(intents[0].stream, path);
    EXPECT_EQ(done, 1);
}

// A path to a file that does not exist still shares, but as plain text. `done` reaches 1 on that
// first call and must stay 1 when the sheet fails.
TEST_F(ShareTest, PlainTextWithoutAFileAndAFailingShareSheetPostsNothing) {
    AndroidShare::showNativeShare("Header", "Hello", "", "/no/such/file.png");
    ASSERT_EQ(AndroidShare::localShareSheet().intents.size(), 1u);
    EXPECT_EQ(AndroidShare::localShareSheet().intents[0].text,
              "Hello ");  // empty link: a trailing space
    EXPECT_EQ(AndroidShare::localShareSheet().intents[0].type, "text/plain");
    EXPECT_EQ(done, 1);
    // Created before the failing call, so that the error it logs is recorded.
    FrameLogRecorder log;
    AndroidShare::localShareSheet().failWith = "the chooser did not start";
    AndroidShare::showNativeShare("Header", "Hello", "", "");
    EXPECT_EQ(done, 1);
    EXPECT_EQ(log.count("[AndroidShare] showNativeShare - Error: the chooser did not start"), 1);
}

TEST_F(ShareTest, WithoutASharePictureNothingIsShared) {
    engine::Sprites::clear();
    ShareController::ShareScreenshot("text");
    EXPECT_TRUE(AndroidShare::localShareSheet().intents.empty());
    EXPECT_EQ(done, 0);
}

TEST_F(ShareTest, ACaptureWithoutPixelsFailsCleanly) {
    // An optional tells a callback that never ran (empty) from one that reported failure (false);
    // an empty value would not equal false below.
    std::optional<bool> result;
    ShareController::CaptureScreenshot([&](bool ok) { result = ok; });
    runFrames(3);
    EXPECT_EQ(result, false);
}

// In a window: the share panel is drawn by the menu, and the capture routine reads the
// frame back into "ShareImage.png"; a camera capture renders into a texture.
class ShareWindowTest : public ShareTest {
  protected:
    // A quarter of the 1080 x 1920 reference screen in each direction, so four canvas units make
    // one pixel.
    static constexpr int kWidth = 270;
    static constexpr int kHeight = 480;
    void SetUp() override {
        const char* display = std::getenv("DISPLAY");
        if (display == nullptr || *display == '\0')
            GTEST_SKIP() << "no display (CTest runs this under xvfb-run)";
        ShareTest::SetUp();
        window = engine::Window::open("share test", kWidth, kHeight);
        if (!window) GTEST_SKIP() << "no OpenGL 3.3 window";
        // Created after the window, because the OpenGL backend needs the window's context.
        system = std::make_unique<engine::RenderSystem>(engine::GlRenderBackend::create(nullptr));
        createObject("Helper")->addComponent<AnimationHelper>();
        engine::GameObject* ui = SceneBuilding::rootCanvas(scene(), "MenuCanvas", 0);
        auto* menu = ui->addComponent<MenuController>();
        menu->panelHelper = ui->addComponent<PanelHelper>();
        menu->myRect = ui->getComponent<engine::RectTransform>();
        menu->myScaler = ui->getComponent<engine::CanvasScaler>();
        SceneBuilding::panel(ui, "MainMenu", "Arcade");
        OutreachScene::build(scene(), ui);
        // Runs last, once the menu has its helper, rectangle and scaler and the panels stand under
        // the canvas.
        menu->bootstrap();
    }
    void TearDown() override {
        // The renderer goes first and the window last, so the OpenGL context outlives what was
        // created in it. GoogleTest calls this after a skip too, when either pointer may be null;
        // resetting a null pointer does nothing.
        system.reset();
        ShareTest::TearDown();
        window.reset();
    }
    void frames(int n) {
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
    // With the outreach scene's panels in the menu, this opens the share panel.
    ShareController::ShareScreenshot("I scored 12");
    ASSERT_TRUE(MenuController::panelIsShowing("NativeSharePanel"));
    // Leaves the panel time to cover the left edge, where the pixel is sampled below.
    frames(60);
    std::optional<bool> result;
    // A null camera selects the read-back of the window's frame, here at the window's own size.
    // The callback writes to a local, so the frames that complete the capture must run before the
    // test ends.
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
    // Row 240, column 4, four bytes per pixel: (240 * 270 + 4) * 4 = 259216, the red byte. The
    // tolerance of 3 allows for rounding; blue, for example, is 0.20 * 255 = 51.
    const std::size_t i = (static_cast<std::size_t>(h / 2) * w + 4) * 4;
    EXPECT_NEAR(rgba[i], expected.r, 3);
    EXPECT_NEAR(rgba[i + 1], expected.g, 3);
    EXPECT_NEAR(rgba[i + 2], expected.b, 3);
    EXPECT_EQ(rgba[i + 3], 255);
}

TEST_F(ShareWindowTest, ACameraCaptureKeepsAlphaOnlyForATransparentBackground) {
    auto* camera = createObject("Camera")->addComponent<engine::Camera>();
    for (float alpha : {1.0f, 0.25f}) {
        camera->setBackgroundColor(engine::Color(0.0f, 1.0f, 0.0f, alpha));
        // Fresh in each pass: both passes write the same file, so an old result could let the
        // first picture stand in for the second.
        std::optional<bool> result;
        ShareController::CaptureScreenshot(camera, 32, 16, [&](bool ok) { result = ok; });
        frames(4);
        ASSERT_EQ(result, true);
        int w = 0, h = 0;
        std::vector<std::uint8_t> rgba;
        ASSERT_TRUE(
            engine::Png::read(*SystemHelper::documentFilePath("ShareImage.png"), w, h, rgba));
        EXPECT_EQ(w, 32);
        EXPECT_EQ(rgba[1], 255);
        // The first pixel's alpha: 0.25 * 255 = 63.75, rounded to 64. Its green stays 255 in both
        // passes, so the colour is not multiplied by alpha.
        EXPECT_EQ(rgba[3], alpha == 1.0f ? 255 : 64) << alpha;
        // The capture must detach its texture from the camera, which had no target before.
        EXPECT_EQ(camera->targetTexture(), nullptr);
    }
}

}  // namespace
