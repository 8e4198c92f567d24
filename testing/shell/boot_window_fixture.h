#pragma once

// Test support: the start-up scenes in a real 540 x 960 OpenGL window (half the reference
// screen: canvas scale 0.5; a test that sets `width` and `height` in its constructor gets a
// window of that shape), booted with the internet check, network time and the
// cross-promotion feed on servers of the test; clicks through the input path the window's
// events take and screenshots of what is on screen. Without a display, or when no window
// opens, the test is skipped (CTest runs these under xvfb-run).

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/game_object.h"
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
#include "shell/flow/game_picker_panel.h"
#include "shell/games/game_module.h"
#include "shell/scenes/boot_scenes.h"
#include "testing/framework/framework_fixture.h"
#include "testing/http_test_server.h"
#include "testing/sntp_test_server.h"

namespace testsupport {

class BootWindowFixture : public FrameworkFixture {
  protected:
    static constexpr int kWidth = 540;
    static constexpr int kHeight = 960;

    static bool hasDisplay() {
        const char* d = std::getenv("DISPLAY");
        return d != nullptr && *d != '\0';
    }

    void SetUp() override {
        if (!hasDisplay()) GTEST_SKIP() << "no display (CTest runs this under xvfb-run)";
        FrameworkFixture::SetUp();
        window = engine::Window::open(
            ::testing::UnitTest::GetInstance()->current_test_info()->name(), width, height);
        if (!window) GTEST_SKIP() << "no window could be opened";
        engine::Window* w = window.get();
        auto backend = engine::GlRenderBackend::create([w] { w->present(); });
        ASSERT_TRUE(backend);
        renderer = std::make_unique<engine::RenderSystem>(std::move(backend));
        engine::Screen::setSize(width, height);
        folder = std::filesystem::temp_directory_path() /
                 ("arcade-boot-window-" + std::to_string(::getpid()));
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

    // Boots the start-up scenes with these games until the picker shows.
    void boot(GameModules games = {}) {
        http.setRoute("/", HttpTestServer::Response{});
        BootScenes::registerScenes(
            scenes(),
            BootScenes::Options{{"-InternetCheckURL", http.url("/"), "-CloudTimeNTPServer1",
                                 "127.0.0.1", "-CloudTimeNTPPort", std::to_string(sntp.port()),
                                 "-moreGamesProdHost", http.url("/")},
                                std::move(games)});
        scenes().loadSceneAsync(BootScenes::kBoot, engine::LoadSceneMode::Single);
        ASSERT_TRUE(runUntil(
            [] {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                return MenuController::panelIsShowing("GamePickerPanel") &&
                       engine::findObjectOfType<BootLoadingPanel>() == nullptr;
            },
            900));
    }

    // Presses the picker's button of its only game and waits until the game's first panel
    // shows and has moved in.
    void enterTheOnlyGame(const std::string& firstPanel) {
        GamePickerPanel* picker = engine::findObjectOfType<GamePickerPanel>();
        ASSERT_NE(picker, nullptr);
        ASSERT_EQ(picker->buttons.size(), 1u);
        click(centreOf(picker->buttons[0]->gameObject()), 40);
        ASSERT_TRUE(runUntil(
            [&firstPanel] {
                return engine::findObjectOfType<MenuController>() != nullptr &&
                       MenuController::panelIsShowing(firstPanel);
            },
            300))
            << firstPanel;
        runFrames(40);
    }

    // The centre of an element on an overlay canvas, whose world space is screen pixels.
    static engine::Vector2 centreOf(const engine::GameObject* object) {
        const auto corners = object->getComponent<engine::RectTransform>()->worldCorners();
        return engine::Vector2((corners[0].x + corners[2].x) * 0.5f,
                               (corners[0].y + corners[2].y) * 0.5f);
    }
    // A press and release at the point, then `settle` frames.
    void click(engine::Vector2 at, int settle = 2) {
        engine::Input::queueEvent(engine::InputEvent::mouseDown(at));
        runFrames(1);
        engine::Input::queueEvent(engine::InputEvent::mouseUp(at));
        runFrames(settle);
    }

    // What the window shows now, rows bottom-up.
    std::vector<std::uint8_t> screenshot() {
        const std::string path = (folder / "shot.png").string();
        renderer->requestScreenshot(path);
        runFrames(1);
        EXPECT_TRUE(renderer->lastScreenshotWritten());
        int shotWidth = 0;
        int shotHeight = 0;
        std::vector<std::uint8_t> rgba;
        EXPECT_TRUE(engine::Png::read(path, shotWidth, shotHeight, rgba));
        EXPECT_EQ(shotWidth, width);
        EXPECT_EQ(shotHeight, height);
        return rgba;
    }
    static bool near(const std::vector<std::uint8_t>& rgba, int x, int y, engine::Color colour) {
        const std::size_t i = (static_cast<std::size_t>(y) * kWidth + x) * 4;
        if (i + 2 >= rgba.size()) return false;
        const engine::Color32 c(colour);
        return std::abs(rgba[i] - c.r) <= 3 && std::abs(rgba[i + 1] - c.g) <= 3 &&
               std::abs(rgba[i + 2] - c.b) <= 3;
    }

    // The window's size in pixels.
    int width = kWidth;
    int height = kHeight;
    std::unique_ptr<engine::Window> window;
    std::unique_ptr<engine::RenderSystem> renderer;
    std::filesystem::path folder;
    HttpTestServer http;
    SntpTestServer sntp;
};

}  // namespace testsupport
