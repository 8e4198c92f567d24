// The start-up menu in a real window: the options panel opened by a click on the shared
// options button, as a person would (press and release through the input path the
// window's events take), then a screenshot of what is on screen. Needs a display (CTest
// runs it under xvfb-run); skips without one.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/preferences.h"
#include "engine/input/input.h"
#include "engine/math/color.h"
#include "engine/platform/window.h"
#include "engine/render/gl_render_backend.h"
#include "engine/render/png.h"
#include "engine/render/render_system.h"
#include "engine/render/screen.h"
#include "engine/ui/rect_transform.h"
#include "framework/core/boot/boot_loading_panel.h"
#include "framework/presentation/menu/menu_controller.h"
#include "framework/presentation/options/options_panel.h"
#include "framework/presentation/panels/close_button.h"
#include "framework/presentation/panels/please_wait_panel.h"
#include "framework/presentation/sound/sound_controller.h"
#include "shell/scenes/boot_scenes.h"
#include "shell/scenes/scene_building.h"
#include "shell/scenes/standard_panels.h"
#include "testing/framework/framework_fixture.h"
#include "testing/http_test_server.h"
#include "testing/sntp_test_server.h"

namespace {

constexpr int kWidth = 540;
constexpr int kHeight = 960;  // half the reference screen: canvas scale 0.5

bool hasDisplay() {
    const char* d = std::getenv("DISPLAY");
    return d != nullptr && *d != '\0';
}

bool near(const std::vector<std::uint8_t>& rgba, int x, int y, engine::Color colour) {
    const std::size_t i = (static_cast<std::size_t>(y) * kWidth + x) * 4;
    const engine::Color32 c(colour);
    return std::abs(rgba[i] - c.r) <= 3 && std::abs(rgba[i + 1] - c.g) <= 3 &&
           std::abs(rgba[i + 2] - c.b) <= 3;
}

// The centre of an element on an overlay canvas, whose world space is screen pixels.
engine::Vector2 centreOf(const engine::GameObject* object) {
    const auto corners = object->getComponent<engine::RectTransform>()->worldCorners();
    return engine::Vector2((corners[0].x + corners[2].x) * 0.5f,
                           (corners[0].y + corners[2].y) * 0.5f);
}

void click(engine::Vector2 at, const std::function<void(int)>& runFrames) {
    engine::Input::queueEvent(engine::InputEvent::mouseDown(at));
    runFrames(1);
    engine::Input::queueEvent(engine::InputEvent::mouseUp(at));
    runFrames(2);
}

class OptionsWindowTest : public FrameworkFixture {
  protected:
    void SetUp() override {
        if (!hasDisplay()) GTEST_SKIP() << "no display (CTest runs this under xvfb-run)";
        FrameworkFixture::SetUp();
        window = engine::Window::open("options", kWidth, kHeight);
        if (!window) GTEST_SKIP() << "no window could be opened";
        engine::Window* w = window.get();
        auto backend = engine::GlRenderBackend::create([w] { w->present(); });
        ASSERT_TRUE(backend);
        renderer = std::make_unique<engine::RenderSystem>(std::move(backend));
        engine::Screen::setSize(kWidth, kHeight);
        folder = std::filesystem::temp_directory_path() /
                 ("arcade-options-window-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
    }
    void TearDown() override {
        OptionsPanel::closeHandler = nullptr;
        renderer.reset();
        window.reset();
        std::error_code ignored;
        if (!folder.empty()) std::filesystem::remove_all(folder, ignored);
        if (hasDisplay()) FrameworkFixture::TearDown();
    }

    void boot() {
        http.setRoute("/", testsupport::HttpTestServer::Response{});
        BootScenes::registerScenes(
            scenes(),
            BootScenes::Options{{"-InternetCheckURL", http.url("/"), "-CloudTimeNTPServer1",
                                 "127.0.0.1", "-CloudTimeNTPPort", std::to_string(sntp.port()),
                                 "-moreGamesProdHost", http.url("/")}});
        scenes().loadSceneAsync(BootScenes::kBoot, engine::LoadSceneMode::Single);
        ASSERT_TRUE(runUntil(
            [] {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                return MenuController::panelIsShowing("GamePickerPanel") &&
                       engine::findObjectOfType<BootLoadingPanel>() == nullptr;
            },
            900));
    }

    std::vector<std::uint8_t> screenshot() {
        const std::string path = (folder / "shot.png").string();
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

    std::unique_ptr<engine::Window> window;
    std::unique_ptr<engine::RenderSystem> renderer;
    std::filesystem::path folder;
    testsupport::HttpTestServer http;
    testsupport::SntpTestServer sntp;
};

TEST_F(OptionsWindowTest, ClickingTheOptionsButtonShowsTheOptionsAndTheirTogglesSwitchSound) {
    boot();
    auto run = [this](int n) { runFrames(n); };
    CloseButton* buttons = CloseButton::instance();
    ASSERT_NE(buttons, nullptr);
    ASSERT_TRUE(buttons->pauseButton->activeInHierarchy()) << "the picker shows the options button";
    EXPECT_FALSE(buttons->closeButton->activeInHierarchy());
    // The top-right corner: 40 + 70 reference units in from both edges, at scale 0.5.
    const engine::Vector2 corner = centreOf(buttons->pauseButton.get());
    const float inset =
        (StandardPanels::kCornerButtonMargin + StandardPanels::kCornerButtonSize * 0.5f) * 0.5f;
    EXPECT_NEAR(corner.x, kWidth - inset, 0.5f);
    EXPECT_NEAR(corner.y, kHeight - inset, 0.5f);

    click(corner, run);
    ASSERT_TRUE(MenuController::panelIsShowing("OptionsMenu"));
    EXPECT_TRUE(MenuController::panelIsShowing("GamePickerPanel"))
        << "the options stand over the picker";
    EXPECT_FALSE(buttons->pauseButton->activeInHierarchy());

    // On screen: the options background, and the sound switch on (green) at its place.
    engine::GameObject* soundSwitch =
        engine::findObjectOfType<OptionsPanel>()->transform()->find("Sound/Switch")->gameObject();
    const engine::Vector2 sound = centreOf(soundSwitch);
    std::vector<std::uint8_t> shot = screenshot();
    EXPECT_TRUE(near(shot, 10, kHeight / 2, StandardPanels::kOptionsBackground));
    const engine::Color green(0x2E / 255.0f, 0xCC / 255.0f, 0x71 / 255.0f, 1.0f);
    const int leftOfKnob = static_cast<int>(sound.x) - 40;
    EXPECT_TRUE(near(shot, leftOfKnob, static_cast<int>(sound.y), green))
        << "the sound switch shows on";

    // A click on the switch turns sound off, kept in the preference store; the switch shows off.
    EXPECT_TRUE(SoundController::isSoundOn());
    click(sound, run);
    EXPECT_FALSE(SoundController::isSoundOn());
    EXPECT_EQ(engine::Preferences::getInt("QXV_sound_is_on", 1), 0);
    shot = screenshot();
    EXPECT_FALSE(near(shot, leftOfKnob, static_cast<int>(sound.y), green));

    // The options' close button goes back to the picker.
    engine::GameObject* close =
        engine::findObjectOfType<OptionsPanel>()->transform()->find("CloseOptions")->gameObject();
    click(centreOf(close), run);
    EXPECT_FALSE(MenuController::panelIsShowing("OptionsMenu"));
    EXPECT_TRUE(MenuController::panelIsShowing("GamePickerPanel"));
    EXPECT_TRUE(buttons->pauseButton->activeInHierarchy());
}

// A game's own full-screen canvas has the games' sorting order and is enabled after the
// start-up menu; the wait panel shown for a rewarded video must still stand above it.
TEST_F(OptionsWindowTest, TheWaitPanelShowsAboveAGamesFullScreenCanvas) {
    boot();
    const engine::Color gameColour(0.1f, 0.8f, 0.2f, 1.0f);
    engine::GameObject* game = SceneBuilding::rootCanvas(*scenes().activeScene(), "GameUI", 0);
    SceneBuilding::panelBackdrop(game, gameColour);
    runFrames(2);
    std::vector<std::uint8_t> shot = screenshot();
    ASSERT_TRUE(near(shot, kWidth / 2, kHeight / 4, gameColour)) << "the game fills the screen";

    PleaseWaitPanel::show();
    runFrames(30);
    ASSERT_TRUE(MenuController::panelIsShowing("PleaseWait"));
    shot = screenshot();
    // The wait shade (black at 0.75) over the game's colour.
    const engine::Color shaded(gameColour.r * 0.25f, gameColour.g * 0.25f, gameColour.b * 0.25f,
                               1.0f);
    EXPECT_TRUE(near(shot, kWidth / 2, kHeight / 4, shaded)) << "the wait panel is drawn on top";

    PleaseWaitPanel::hide();
    runFrames(30);
    shot = screenshot();
    EXPECT_TRUE(near(shot, kWidth / 2, kHeight / 4, gameColour));
}

}  // namespace
