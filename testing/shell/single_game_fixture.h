#pragma once

// Test support: the application's scenes booted headless straight into one game
// (single-game mode), with the internet check, network time and an empty cross-promotion
// feed on servers of the test; input through the engine's input queue, one frame per
// event as the window delivers them, and the error lines logged since the boot.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/input/input.h"
#include "engine/render/screen.h"
#include "engine/ui/rect_transform.h"
#include "framework/core/boot/boot_loading_panel.h"
#include "framework/core/boot/frame_log_recorder.h"
#include "framework/presentation/menu/menu_controller.h"
#include "shell/games/game_module.h"
#include "shell/scenes/boot_scenes.h"
#include "testing/framework/framework_fixture.h"
#include "testing/http_test_server.h"
#include "testing/sntp_test_server.h"

namespace testsupport {

class SingleGameFixture : public FrameworkFixture {
  protected:
    static constexpr int kWidth = 540;
    static constexpr int kHeight = 960;

    void SetUp() override {
        FrameworkFixture::SetUp();
        engine::Screen::setSize(kWidth, kHeight);
        log = std::make_unique<FrameLogRecorder>();
    }
    void TearDown() override {
        log.reset();
        engine::Screen::reset();
        FrameworkFixture::TearDown();
    }

    // Boots into the game's scene until `firstPanel` shows and the loading screen is gone.
    void bootInto(GameModule game, const std::string& scene, const std::string& firstPanel) {
        http.setRoute("/", HttpTestServer::Response{});
        HttpTestServer::Response emptyFeed;
        emptyFeed.body = "{\"games\":[]}";
        http.setRoute("/unknown.json", emptyFeed);
        http.setRoute("/googleplay.json", emptyFeed);
        const std::string feedHost = http.url("/").substr(0, http.url("/").size() - 1);
        BootScenes::registerScenes(
            scenes(), BootScenes::Options{{"-singleGameMode", "yes", "-singleGameModeScenes", scene,
                                           "-InternetCheckURL", http.url("/"), "-moreGamesProdHost",
                                           feedHost, "-CloudTimeNTPServer1", "127.0.0.1",
                                           "-CloudTimeNTPPort", std::to_string(sntp.port())},
                                          {std::move(game)}});
        scenes().loadSceneAsync(BootScenes::kBoot, engine::LoadSceneMode::Single);
        ASSERT_TRUE(runUntil(
            [&] {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                return engine::findObjectOfType<MenuController>() != nullptr &&
                       MenuController::panelIsShowing(firstPanel) &&
                       engine::findObjectOfType<BootLoadingPanel>() == nullptr;
            },
            900));
        runFrames(40);
    }

    // The object of that name anywhere in the loaded scenes, inactive ones included.
    static engine::GameObject* named(std::string_view name) {
        for (auto* t : engine::findObjectsOfType<engine::Transform>(true))
            if (t->gameObject()->name() == name) return t->gameObject();
        return nullptr;
    }
    // The centre of an element on an overlay canvas, whose world space is screen pixels.
    static engine::Vector2 centreOf(const engine::GameObject* object) {
        const auto corners = object->getComponent<engine::RectTransform>()->worldCorners();
        return engine::Vector2((corners[0].x + corners[2].x) * 0.5f,
                               (corners[0].y + corners[2].y) * 0.5f);
    }
    void send(engine::InputEvent event) {
        engine::Input::queueEvent(event);
        runFrames(1);
    }
    // A press and release at the point.
    void click(engine::Vector2 at) {
        send(engine::InputEvent::mouseDown(at));
        send(engine::InputEvent::mouseUp(at));
    }
    // The error lines logged since the boot began.
    std::vector<std::string> errorLines() const {
        std::vector<std::string> lines;
        for (const auto& line : log->lines())
            if (line.type == engine::LogType::Error) lines.push_back(line.text);
        return lines;
    }

    HttpTestServer http;
    SntpTestServer sntp;
    std::unique_ptr<FrameLogRecorder> log;
};

}  // namespace testsupport
