// The autotest bot in a real window over the start-up menu: the finger pressing a game's
// button in the picker, and the status panel of a failed test, each checked on a
// screenshot. Needs a display (CTest runs it under xvfb-run); skips without one.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/math/color.h"
#include "engine/platform/window.h"
#include "engine/render/gl_render_backend.h"
#include "engine/render/png.h"
#include "engine/render/render_system.h"
#include "engine/render/screen.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "framework/core/boot/boot_loading_panel.h"
#include "framework/presentation/menu/menu_controller.h"
#include "framework/services/autotest/autotest_controller.h"
#include "framework/services/autotest/testbot_status.h"
#include "shell/flow/scene_load_button.h"
#include "shell/scenes/autotest_scene.h"
#include "shell/scenes/boot_scenes.h"
#include "shell/scenes/scene_building.h"
#include "testing/framework/framework_fixture.h"
#include "testing/http_test_server.h"
#include "testing/sntp_test_server.h"

namespace {

// The window, the engine's screen size and the pixel index below all use these two values, so one
// screenshot pixel is one window pixel.
constexpr int kWidth = 540;
constexpr int kHeight = 960;  // half the reference screen: canvas scale 0.5

bool hasDisplay() {
    // A variable that is set but empty counts as no display.
    const char* d = std::getenv("DISPLAY");
    return d != nullptr && *d != '\0';
}

engine::Color32 pixel(const std::vector<std::uint8_t>& rgba, int x, int y) {
    // Rows are stored without padding, four bytes per pixel, starting at the bottom. The point
    // (10, 480) begins at byte (480 * 540 + 10) * 4 = 1,036,840. The point must lie inside the
    // window.
    const std::size_t i = (static_cast<std::size_t>(y) * kWidth + x) * 4;
    return engine::Color32(rgba[i], rgba[i + 1], rgba[i + 2], 255);
}

// `top` drawn with its alpha over an opaque `below`.
engine::Color over(const engine::Color& top, const engine::Color& below) {
    // The usual blend by alpha: the pressing finger's blue of 0.2 at alpha 0.85 over white gives
    // 0.2 * 0.85 + 1 * 0.15 = 0.32.
    const float a = top.a;
    return engine::Color(top.r * a + below.r * (1.0f - a), top.g * a + below.g * (1.0f - a),
                         top.b * a + below.b * (1.0f - a), 1.0f);
}

bool near(const std::vector<std::uint8_t>& rgba, int x, int y, const engine::Color& colour) {
    const engine::Color32 got = pixel(rgba, x, y);
    const engine::Color32 want(colour);
    // Up to 4 of 255 steps per channel are allowed, since blending and conversion to bytes both
    // round. Alpha is left out of the comparison.
    return std::abs(got.r - want.r) <= 4 && std::abs(got.g - want.g) <= 4 &&
           std::abs(got.b - want.b) <= 4;
}

// Corners 0 and 2 are diagonal opposites, so their average is the centre. The tests use the result
// directly as a pixel position.
engine::Vector2 centreOf(const engine::GameObject* object) {
    const auto corners = object->getComponent<engine::RectTransform>()->worldCorners();
    return engine::Vector2((corners[0].x + corners[2].x) * 0.5f,
                           (corners[0].y + corners[2].y) * 0.5f);
}

// Boots the real start-up scenes in a window, against local HTTP and time servers, and leaves each
// test at the game picker with a booted bot.
class AutotestWindowTest : public FrameworkFixture {
  protected:
    void SetUp() override {
        // The skip comes before the base fixture is set up, and TearDown repeats the same check so
        // as not to tear down what was never started.
        if (!hasDisplay()) GTEST_SKIP() << "no display (CTest runs this under xvfb-run)";
        FrameworkFixture::SetUp();
        window = engine::Window::open("autotest", kWidth, kHeight);
        if (!window) GTEST_SKIP() << "no window could be opened";
        engine::Window* w = window.get();
        // The backend keeps a plain pointer to the window for presenting, so the window must live
        // longer than the renderer.
        auto backend = engine::GlRenderBackend::create([w] { w->present(); });
        ASSERT_TRUE(backend);
        renderer = std::make_unique<engine::RenderSystem>(std::move(backend));
        engine::Screen::setSize(kWidth, kHeight);
        // The process id in the folder's name keeps test processes running side by side from
        // overwriting each other's screenshots.
        folder = std::filesystem::temp_directory_path() /
                 ("arcade-autotest-window-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        http.setRoute("/", testsupport::HttpTestServer::Response{});
        // The options point the internet check, the time query and the game list at the local
        // servers, so the boot does not depend on a network.
        BootScenes::registerScenes(
            scenes(),
            BootScenes::Options{{"-InternetCheckURL", http.url("/"), "-CloudTimeNTPServer1",
                                 "127.0.0.1", "-CloudTimeNTPPort", std::to_string(sntp.port()),
                                 "-moreGamesProdHost", http.url("/")}});
        scenes().loadSceneAsync(BootScenes::kBoot, engine::LoadSceneMode::Single);
        ASSERT_TRUE(runUntil(
            [] {
                // A short real pause at each check gives the servers time to answer while the
                // frames run on.
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                const AutotestController* bot = AutotestController::find();
                // The loading panel must be gone as well: its order of 100 is above the autotest
                // canvas at 30, so it would cover what the tests look at.
                return bot != nullptr && bot->didBoot &&
                       MenuController::panelIsShowing("GamePickerPanel") &&
                       engine::findObjectOfType<BootLoadingPanel>() == nullptr;
            },
            900));
        bot = AutotestController::find();
    }
    void TearDown() override {
        // The renderer goes first because its backend still refers to the window.
        renderer.reset();
        window.reset();
        std::error_code ignored;
        // The folder's path is empty when the set-up was skipped early. A failed removal is
        // ignored, as it says nothing about the test.
        if (!folder.empty()) std::filesystem::remove_all(folder, ignored);
        if (hasDisplay()) FrameworkFixture::TearDown();
    }

    std::vector<std::uint8_t> screenshot() {
        const std::string path = (folder / "shot.png").string();
        // The request only marks the next frame for capture; running one frame draws and writes
        // it. Reading the file back checks the written picture too.
        renderer->requestScreenshot(path);
        runFrames(1);
        EXPECT_TRUE(renderer->lastScreenshotWritten());
        int width = 0;
        int height = 0;
        std::vector<std::uint8_t> rgba;
        EXPECT_TRUE(engine::Png::read(path, width, height, rgba));
        EXPECT_EQ(width, kWidth);
        EXPECT_EQ(height, kHeight);
        return rgba;  // rows bottom-up
    }

    // Declared before the renderer, so that it is also destroyed after it if TearDown does not get
    // to run.
    std::unique_ptr<engine::Window> window;
    std::unique_ptr<engine::RenderSystem> renderer;
    std::filesystem::path folder;
    testsupport::HttpTestServer http;
    testsupport::SntpTestServer sntp;
    AutotestController* bot = nullptr;
};

// Compares two shots of the same place, before and during the press, so the expected colour is
// computed from what really lay below the finger.
TEST_F(AutotestWindowTest, TheFingerIsDrawnWhereItPressesAButton) {
    ASSERT_NE(bot, nullptr);
    EXPECT_EQ(bot->mode, AutotestMode::none) << "the bot starts switched off";
    EXPECT_FALSE(bot->fingerMover->activeSelf());
    SceneLoadButton* first = nullptr;
    // The search may also return buttons that are switched off, so the first one in use is taken.
    for (SceneLoadButton* b : engine::findObjectsOfType<SceneLoadButton>()) {
        if (b->isActiveAndEnabled()) {
            first = b;
            break;
        }
    }
    ASSERT_NE(first, nullptr) << "the picker offers a game";
    const engine::Vector2 at = centreOf(first->gameObject());
    const std::vector<std::uint8_t> before = screenshot();

    // Lowered 0.15 s into the press: the pressing disc (80 reference units, 40 pixels
    // here) over the button, drawn over whatever was there. The click is not sent: the
    // button is switched off first, so that the picker stays.
    bot->pressFingerDownOnButton(first->gameObject()->getComponent<engine::Button>());
    // By now the finger has been lowered, as 0.2 s is past the 0.15 s mark, and the pressing part
    // must be active before the shot is worth comparing.
    runFrames(12);  // 0.2 s
    ASSERT_TRUE(bot->fingerDown->activeInHierarchy());
    first->gameObject()->getComponent<engine::Button>()->setEnabled(false);
    const std::vector<std::uint8_t> after = screenshot();
    // The pressing part is 40 pixels wide here, so it reaches 20 from its centre; offsets of 15
    // stay inside, clear of the edges.
    for (const auto& [dx, dy] : {std::pair{0, 0}, std::pair{15, 15}, std::pair{-15, -15}}) {
        const int x = static_cast<int>(at.x) + dx;
        const int y = static_cast<int>(at.y) + dy;
        const engine::Color below(pixel(before, x, y));
        EXPECT_TRUE(near(after, x, y, over(AutotestScene::kFingerDown, below)))
            << "the finger at " << dx << "," << dy;
    }
    // Beside the disc the button is as it was.
    const int x = static_cast<int>(at.x) + 120;
    // 120 pixels to the side is well clear of both finger parts, the wider of which reaches 27.5
    // pixels, so this pixel must match the earlier shot.
    EXPECT_TRUE(near(after, x, static_cast<int>(at.y) + 30,
                     engine::Color(pixel(before, x, static_cast<int>(at.y) + 30))));
}

// Shows the failed state directly, without running a script, and checks both the panel stack and
// the drawn colours.
TEST_F(AutotestWindowTest, AFailedTestShowsTheStatusPanelOverTheMenu) {
    TestbotStatus::showStatusPanel(TestbotState::testFail, "TEST FAILED:\nmenus\nno such panel",
                                   -1.0f, nullptr);
    // Half a second of frames lets the panel finish showing before its state and pixels are read.
    runFrames(30);
    ASSERT_TRUE(MenuController::panelIsShowing(TestbotStatus::kPanelName));
    EXPECT_TRUE(MenuController::panelIsShowing("GamePickerPanel")) << "stacked over the picker";
    TestbotStatus* status = engine::findObjectOfType<TestbotStatus>();
    ASSERT_NE(status, nullptr);
    // With a time of -1 the label is expected to announce the halt and not to count down.
    EXPECT_EQ(status->countdownLabel->text(), "Autoplay has halted");
    const engine::Vector2 strip = centreOf(status->failStuff.get());
    // One shot serves both colour checks. The strip is 450 pixels wide and centred, from 45 to
    // 495, and the text block runs from 30 to 510, so the point at x = 10 shows nothing but the
    // shade over the menu. The strip's colour is opaque and needs no blending.
    std::vector<std::uint8_t> shot = screenshot();
    EXPECT_TRUE(
        near(shot, static_cast<int>(strip.x), static_cast<int>(strip.y), AutotestScene::kFail));
    // Elsewhere the shade darkens the picker's background.
    EXPECT_TRUE(
        near(shot, 10, kHeight / 2, over(AutotestScene::kShade, BootScenes::kMenuBackground)));
    // The builder leaves all strips active, so this shows that the status component switched off
    // one that does not belong to the failed state.
    EXPECT_FALSE(status->startingStuff->activeSelf());
}

}  // namespace
