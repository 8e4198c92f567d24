#pragma once

// Test support: the application's scenes booted straight into one game's scene
// (single-game mode) as a player meets them, with the internet check, network time and the
// cross-promotion feed (empty) on servers of the test, a fake analytics service, and every
// console line recorded. Presses, clicks, drags and keys go through the input queue the
// window fills. A game's test (or its own fixture, once its preparations are done) names
// the module and scene and what it waits for; the base fixture may be a window fixture
// (screenshots).

#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "engine/core/console.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/input/input.h"
#include "engine/platform/analytics_service.h"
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

template <class Base = FrameworkFixture>
class SingleGameFixture : public Base {
  protected:
    static constexpr int kScreenWidth = 540;
    static constexpr int kScreenHeight = 960;

    void SetUp() override {
        Base::SetUp();
        // A portrait phone's half size (a window fixture as the base sets its own after).
        if (!this->IsSkipped()) engine::Screen::setSize(kScreenWidth, kScreenHeight);
    }
    void TearDown() override {
        log.reset();
        engine::Input::reset();
        engine::AnalyticsService::install(nullptr);
        engine::Screen::reset();
        Base::TearDown();
    }

    // Boots into `scene` of `game` until `firstPanel` shows and the loading screen is gone,
    // then lets the panel move in.
    void bootInto(GameModule game, std::string scene, std::string firstPanel) {
        bootUntil(
            std::move(game), std::move(scene),
            [&firstPanel] {
                return engine::findObjectOfType<MenuController>() != nullptr &&
                       MenuController::panelIsShowing(firstPanel);
            },
            30, "the game's first panel " + firstPanel);
    }
    // Boots into `scene` of `game` until `ready` holds and the loading screen is gone, then
    // runs `settle` frames (by default enough for the first panel to move in).
    void bootInto(GameModule game, std::string scene, const std::function<bool()>& ready,
                  int settle = 30) {
        bootUntil(std::move(game), std::move(scene), ready, settle, "the game is ready");
    }

    // One input event, then one frame.
    void send(engine::InputEvent e) {
        engine::Input::queueEvent(std::move(e));
        this->runFrames(1);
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
    static engine::Vector2 centre(const engine::GameObject* o) {
        const auto corners = o->getComponent<engine::RectTransform>()->worldCorners();
        return engine::Vector2((corners[0].x + corners[2].x) * 0.5f,
                               (corners[0].y + corners[2].y) * 0.5f);
    }
    // A press and release at a screen point, as the window delivers a click.
    void clickAt(engine::Vector2 at) {
        send(engine::InputEvent::mouseDown(at));
        send(engine::InputEvent::mouseUp(at));
    }
    // A press at `from`, moves in `steps` frames to `to`, and the release there.
    void dragFrom(engine::Vector2 from, engine::Vector2 to, int steps = 6) {
        send(engine::InputEvent::mouseDown(from));
        for (int i = 1; i <= steps; ++i) {
            const float t = static_cast<float>(i) / static_cast<float>(steps);
            send(engine::InputEvent::mouseMove(from + (to - from) * t));
        }
        send(engine::InputEvent::mouseUp(to));
    }
    // Presses the named button of a showing panel and lets the panels move.
    void press(std::string_view panel, std::string_view name, int settle = 30) {
        engine::GameObject* o = button(panel, name);
        ASSERT_NE(o, nullptr) << panel << "/" << name;
        clickAt(centre(o));
        this->runFrames(settle);
    }
    void key(engine::KeyCode code) {
        send(engine::InputEvent::keyDown(code));
        send(engine::InputEvent::keyUp(code));
    }

    // An object of the game's scene that holds the test's notification observers, made on
    // first use (after the boot).
    engine::GameObject* observers() {
        if (observers_ == nullptr)
            observers_ = this->scenes().activeScene()->createObject("PlayRecorder");
        return observers_;
    }

    // How many events of that name reached the fake analytics service.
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
    // Whether a line recorded from `from` on contains the fragment.
    bool logged(std::string_view fragment, std::size_t from = 0) const {
        return log->indexOf(fragment, static_cast<int>(from)) >= 0;
    }

    // Set before the boot: "-verboselogging yes", every level of log line reaches the
    // console (and the recorded lines), not only warnings and errors.
    bool verboseLogging = false;
    HttpTestServer http;
    SntpTestServer sntp;
    std::shared_ptr<engine::FakeAnalyticsService> analytics;
    std::unique_ptr<FrameLogRecorder> log;

  private:
    engine::GameObject* observers_ = nullptr;

    // A failure names `what` when the boot has not got there in 900 frames.
    void bootUntil(GameModule game, std::string scene, const std::function<bool()>& ready,
                   int settle, const std::string& what) {
        analytics = std::make_shared<engine::FakeAnalyticsService>();
        engine::AnalyticsService::install(analytics);
        log = std::make_unique<FrameLogRecorder>();
        http.setRoute("/", HttpTestServer::Response{});
        HttpTestServer::Response emptyFeed;
        emptyFeed.body = "{\"games\":[]}";
        http.setRoute("/unknown.json", emptyFeed);
        http.setRoute("/googleplay.json", emptyFeed);
        const std::string feedHost = http.url("/").substr(0, http.url("/").size() - 1);
        std::vector<std::string> flags = {"-singleGameMode",       "yes",
                                          "-singleGameModeScenes", std::move(scene),
                                          "-InternetCheckURL",     http.url("/"),
                                          "-moreGamesProdHost",    feedHost,
                                          "-CloudTimeNTPServer1",  "127.0.0.1",
                                          "-CloudTimeNTPPort",     std::to_string(sntp.port())};
        if (verboseLogging) flags.insert(flags.begin(), {"-verboselogging", "yes"});
        BootScenes::registerScenes(this->scenes(), BootScenes::Options{flags, {std::move(game)}});
        this->scenes().loadSceneAsync(BootScenes::kBoot, engine::LoadSceneMode::Single);
        ASSERT_TRUE(this->runUntil(
            [&ready] {
                // The servers answer on threads of their own.
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                return ready() && engine::findObjectOfType<BootLoadingPanel>() == nullptr;
            },
            900))
            << what;
        this->runFrames(settle);
    }
};

}  // namespace testsupport
