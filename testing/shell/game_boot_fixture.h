#pragma once

// Test support: the application's scenes booted straight into one game scene (single-game
// mode) as a player meets them, with the internet check, network time and the
// cross-promotion feed (empty) on servers of the test and every console line recorded.
// Pointers and keys go through the input queue that the window fills. A game's fixture
// derives from it and calls bootInto with its module once its own preparations are done.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/core/console.h"
#include "engine/core/game_object.h"
#include "engine/input/input.h"
#include "engine/render/screen.h"
#include "framework/core/boot/boot_loading_panel.h"
#include "framework/core/boot/frame_log_recorder.h"
#include "shell/games/game_module.h"
#include "shell/scenes/boot_scenes.h"
#include "testing/framework/framework_fixture.h"
#include "testing/http_test_server.h"
#include "testing/sntp_test_server.h"

namespace testsupport {

template <class Base = FrameworkFixture>
class GameBootFixture : public Base {
  protected:
    void TearDown() override {
        log.reset();
        engine::Input::reset();
        engine::Screen::reset();
        Base::TearDown();
    }

    // Boots into `scene` of `game` on a 540 x 960 screen until `ready` holds and the
    // loading screen has gone (a failure when that takes more than 900 frames), then lets
    // the first panel move in.
    void bootInto(GameModule game, const std::string& scene, const std::function<bool()>& ready) {
        engine::Screen::setSize(540, 960);
        log = std::make_unique<FrameLogRecorder>();
        http.setRoute("/", HttpTestServer::Response{});
        HttpTestServer::Response emptyFeed;
        emptyFeed.body = "{\"games\":[]}";
        http.setRoute("/unknown.json", emptyFeed);
        http.setRoute("/googleplay.json", emptyFeed);
        const std::string feedHost = http.url("/").substr(0, http.url("/").size() - 1);
        std::vector<std::string> flags = {"-verboselogging",       "yes",
                                          "-singleGameMode",       "yes",
                                          "-singleGameModeScenes", scene,
                                          "-InternetCheckURL",     http.url("/"),
                                          "-moreGamesProdHost",    feedHost,
                                          "-CloudTimeNTPServer1",  "127.0.0.1",
                                          "-CloudTimeNTPPort",     std::to_string(sntp.port())};
        BootScenes::registerScenes(this->scenes(), BootScenes::Options{flags, {std::move(game)}});
        this->scenes().loadSceneAsync(BootScenes::kBoot, engine::LoadSceneMode::Single);
        ASSERT_TRUE(this->runUntil(
            [&ready] {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                return ready() && engine::findObjectOfType<BootLoadingPanel>() == nullptr;
            },
            900));
        this->runFrames(30);  // the first panel has moved in
    }

    // One input event, then one frame.
    void send(engine::InputEvent e) {
        engine::Input::queueEvent(std::move(e));
        this->runFrames(1);
    }
    std::vector<std::string> errorLines() const {
        std::vector<std::string> errors;
        for (const FrameLogRecorder::Line& line : log->lines()) {
            if (line.type == engine::LogType::Error) errors.push_back(line.text);
        }
        return errors;
    }
    // Whether a line recorded from `from` on contains the fragment.
    bool logged(std::string_view fragment, std::size_t from = 0) const {
        return log->indexOf(fragment, static_cast<int>(from)) >= 0;
    }

    HttpTestServer http;
    SntpTestServer sntp;
    std::unique_ptr<FrameLogRecorder> log;
};

}  // namespace testsupport
