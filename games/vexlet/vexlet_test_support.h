#pragma once

// Test support of the spline puzzle: the application's scenes boot straight into the game
// (single-game mode) with the internet check, network time and the cross-promotion feed on
// servers of the test, a fake advertising service that has a video ready and plays it to
// its end, and recorded analytics and log lines. Presses and taps go through the input
// queue that the window fills.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/core/console.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/platform/ad_service.h"
#include "engine/platform/analytics_service.h"
#include "engine/render/camera.h"
#include "engine/render/screen.h"
#include "engine/ui/rect_transform.h"
#include "framework/core/boot/boot_loading_panel.h"
#include "framework/core/boot/frame_log_recorder.h"
#include "framework/core/state/game_state_controller.h"
#include "framework/presentation/menu/menu_controller.h"
#include "framework/presentation/spline/bezier_spline.h"
#include "games/vexlet/playtime_overseer.h"
#include "games/vexlet/puzzle.h"
#include "games/vexlet/vexlet.h"
#include "shell/scenes/boot_scenes.h"
#include "testing/framework/framework_fixture.h"
#include "testing/http_test_server.h"
#include "testing/sntp_test_server.h"

namespace Vexlet {

template <class Base = FrameworkFixture>
class VexletBootFixture : public Base {
  protected:
    static constexpr int kScreenWidth = 540;
    static constexpr int kScreenHeight = 960;

    void SetUp() override {
        Base::SetUp();
        if (this->IsSkipped()) return;
        engine::Screen::setSize(kScreenWidth, kScreenHeight);
        analytics = std::make_shared<engine::FakeAnalyticsService>();
        engine::AnalyticsService::install(analytics);
        ads = std::make_shared<engine::FakeAdService>();
        ads->setReady(true);
        engine::AdService::install(ads);
        log = std::make_unique<FrameLogRecorder>();
        http.setRoute("/", testsupport::HttpTestServer::Response{});
        testsupport::HttpTestServer::Response emptyFeed;
        emptyFeed.body = "{\"games\":[]}";
        http.setRoute("/unknown.json", emptyFeed);
        http.setRoute("/googleplay.json", emptyFeed);
        const std::string feedHost = http.url("/").substr(0, http.url("/").size() - 1);
        std::vector<std::string> flags = {"-verboselogging",       "yes",
                                          "-singleGameMode",       "yes",
                                          "-singleGameModeScenes", std::string(kScene),
                                          "-InternetCheckURL",     http.url("/"),
                                          "-moreGamesProdHost",    feedHost,
                                          "-CloudTimeNTPServer1",  "127.0.0.1",
                                          "-CloudTimeNTPPort",     std::to_string(sntp.port())};
        BootScenes::registerScenes(this->scenes(), BootScenes::Options{flags, {module()}});
        this->scenes().loadSceneAsync(BootScenes::kBoot, engine::LoadSceneMode::Single);
        ASSERT_TRUE(this->runUntil(
            [] {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                const auto* overseer = engine::findObjectOfType<PlaytimeOverseer>();
                return overseer != nullptr && overseer->hasBooted &&
                       MenuController::panelIsShowing("MainMenu") &&
                       engine::findObjectOfType<BootLoadingPanel>() == nullptr;
            },
            900));
        this->runFrames(30);  // the menu has moved in
        driver = PlaytimeOverseer::instance();
        ASSERT_NE(driver, nullptr);
        // The last rewarded video lies longer ago than the least interval between two.
        GameStateController::setPlayerFloatForKey("LastVideoAd", -100.0f);
    }
    void TearDown() override {
        log.reset();
        engine::Input::reset();
        engine::AdService::install(nullptr);
        engine::AnalyticsService::install(nullptr);
        engine::Screen::reset();
        Base::TearDown();
    }

    // The active button of that name under a showing panel; none when it cannot be pressed.
    engine::GameObject* button(std::string_view panel, std::string_view name) {
        if (!MenuController::panelIsShowing(panel)) return nullptr;
        for (auto* rect : engine::findObjectsOfType<engine::RectTransform>()) {
            engine::GameObject* o = rect->gameObject();
            if (o->name() != name || !o->activeInHierarchy()) continue;
            for (engine::Transform* t = o->transform(); t != nullptr; t = t->parent()) {
                if (t->gameObject()->name() == panel) return o;
            }
        }
        return nullptr;
    }
    static engine::Vector2 centre(engine::GameObject* o) {
        const auto corners = o->getComponent<engine::RectTransform>()->worldCorners();
        return engine::Vector2((corners[0].x + corners[2].x) * 0.5f,
                               (corners[0].y + corners[2].y) * 0.5f);
    }
    // A press and release at a screen point, as the window delivers a click.
    void clickAt(engine::Vector2 at) {
        engine::Input::queueEvent(engine::InputEvent::mouseDown(at));
        this->runFrames(1);
        engine::Input::queueEvent(engine::InputEvent::mouseUp(at));
        this->runFrames(1);
    }
    void click(engine::GameObject* o) {
        ASSERT_NE(o, nullptr);
        clickAt(centre(o));
    }
    // Presses the named button of a showing panel and lets the panels move.
    void press(std::string_view panel, std::string_view name, int settle = 30) {
        engine::GameObject* o = button(panel, name);
        ASSERT_NE(o, nullptr) << panel << "/" << name;
        click(o);
        this->runFrames(settle);
    }
    // Presses the button at `path` below `parent` and lets the panels move.
    void pressIn(engine::GameObject* parent, const char* path, int settle = 30) {
        ASSERT_NE(parent, nullptr);
        engine::Transform* found = parent->transform()->find(path);
        ASSERT_NE(found, nullptr) << path;
        click(found->gameObject());
        this->runFrames(settle);
    }
    // A tap on the playfield, away from every button: the middle of the screen.
    void tapTrack() { clickAt(engine::Vector2(kScreenWidth * 0.5f, kScreenHeight * 0.45f)); }
    void key(engine::KeyCode code) {
        engine::Input::queueEvent(engine::InputEvent::keyDown(code));
        this->runFrames(1);
        engine::Input::queueEvent(engine::InputEvent::keyUp(code));
        this->runFrames(1);
    }

    Puzzle* puzzle() const { return driver->activePuzzle.get(); }
    // Frames until the active puzzle's paddle is inside its window (at most `frames`).
    bool waitUntilInside(int frames = 1200) {
        return this->runUntil(
            [this] { return puzzle() != nullptr && puzzle()->started && puzzle()->insideTarget; },
            frames);
    }
    bool waitUntilOutside(int frames = 1200) {
        return this->runUntil(
            [this] { return puzzle() != nullptr && puzzle()->started && !puzzle()->insideTarget; },
            frames);
    }

    int events(std::string_view name) const {
        int n = 0;
        for (const auto& e : analytics->events()) n += e.name == name ? 1 : 0;
        return n;
    }
    std::vector<std::string> errorLines() const {
        std::vector<std::string> errors;
        for (const FrameLogRecorder::Line& line : log->lines()) {
            if (line.type == engine::LogType::Error) errors.push_back(line.text);
        }
        return errors;
    }

    testsupport::HttpTestServer http;
    testsupport::SntpTestServer sntp;
    std::shared_ptr<engine::FakeAnalyticsService> analytics;
    std::shared_ptr<engine::FakeAdService> ads;
    std::unique_ptr<FrameLogRecorder> log;
    PlaytimeOverseer* driver = nullptr;
};

}  // namespace Vexlet
