#pragma once

// Test support of the hammer game: the application's scenes boot straight into the game
// (single-game mode) with the internet check, network time and the cross-promotion feed on
// servers of the test, and the log recorded. Presses and holds go through the input queue
// that the window fills.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/camera_rig/virtual_camera.h"
#include "engine/core/console.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/render/screen.h"
#include "engine/ui/rect_transform.h"
#include "framework/core/boot/boot_loading_panel.h"
#include "framework/core/boot/frame_log_recorder.h"
#include "framework/core/events/notification_server.h"
#include "framework/presentation/menu/menu_controller.h"
#include "games/mallowcrag/cameras.h"
#include "games/mallowcrag/gameplay_manager.h"
#include "games/mallowcrag/mallowcrag.h"
#include "games/mallowcrag/player.h"
#include "games/mallowcrag/score.h"
#include "games/mallowcrag/zombie.h"
#include "shell/scenes/boot_scenes.h"
#include "testing/framework/framework_fixture.h"
#include "testing/http_test_server.h"
#include "testing/sntp_test_server.h"

namespace Mallowcrag {

template <class Base = FrameworkFixture>
class MallowcragBootFixture : public Base {
  protected:
    static constexpr int kScreenWidth = 540;
    static constexpr int kScreenHeight = 960;

    // A test may choose its frame step before the boot.
    virtual void beforeBoot() {}

    void SetUp() override {
        Base::SetUp();
        if (this->IsSkipped()) return;
        beforeBoot();
        engine::Screen::setSize(kScreenWidth, kScreenHeight);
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
                return engine::findObjectOfType<GameplayManager>() != nullptr &&
                       MenuController::panelIsShowing("StartPanel") &&
                       engine::findObjectOfType<BootLoadingPanel>() == nullptr;
            },
            900));
        this->runFrames(10);
        player = PlayerController::instance();
        hammer = engine::findObjectOfType<PlayerHammerControl>();
        spawner = engine::findObjectOfType<ZombieController>();
        cameras = CameraManager::instance();
        ASSERT_NE(player, nullptr);
        ASSERT_NE(hammer, nullptr);
        ASSERT_NE(spawner, nullptr);
        ASSERT_NE(cameras, nullptr);
    }
    void TearDown() override {
        log.reset();
        engine::Input::reset();
        engine::Screen::reset();
        Base::TearDown();
    }

    // The active object of that name under a showing panel; none when it cannot be pressed.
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
    // Presses the named button of a showing panel.
    void press(std::string_view panel, std::string_view name) {
        engine::GameObject* o = button(panel, name);
        ASSERT_NE(o, nullptr) << panel << "/" << name;
        clickAt(centre(o));
    }
    // Holding and letting go anywhere on the floor (away from the buttons).
    static engine::Vector2 floorPoint() {
        return engine::Vector2(kScreenWidth * 0.5f, kScreenHeight * 0.55f);
    }
    void hold() { engine::Input::queueEvent(engine::InputEvent::mouseDown(floorPoint())); }
    void release() { engine::Input::queueEvent(engine::InputEvent::mouseUp(floorPoint())); }

    // The zombies shown now.
    std::vector<Zombie*> shownZombies() const {
        std::vector<Zombie*> shown;
        for (const engine::Ref<Zombie>& z : spawner->spawnedZombies) {
            if (z && z->gameObject()->activeSelf()) shown.push_back(z.get());
        }
        return shown;
    }
    bool gameplayCameraLive() const {
        return engine::VirtualCamera::highestPriority() == cameras->gameplayCamera.get();
    }

    std::vector<std::string> errorLines() const {
        std::vector<std::string> errors;
        for (const FrameLogRecorder::Line& line : log->lines()) {
            if (line.type == engine::LogType::Error) errors.push_back(line.text);
        }
        return errors;
    }
    int linesWith(std::string_view fragment) const {
        int n = 0;
        for (const FrameLogRecorder::Line& line : log->lines())
            n += line.text.find(fragment) != std::string::npos ? 1 : 0;
        return n;
    }

    testsupport::HttpTestServer http;
    testsupport::SntpTestServer sntp;
    std::unique_ptr<FrameLogRecorder> log;
    PlayerController* player = nullptr;
    PlayerHammerControl* hammer = nullptr;
    ZombieController* spawner = nullptr;
    CameraManager* cameras = nullptr;
};

// Records every posting of the named notifications, with the frame it came in.
class NotificationLog {
  public:
    struct Entry {
        std::string name;
        std::int64_t frame;
        engine::Value payload;
    };
    explicit NotificationLog(std::vector<std::string> names)
        : owner_(engine::GameObject::create("NotificationLog")) {
        for (const std::string& name : names) {
            NotificationServer::instance().addObserver(
                owner_, name, [this, name](const engine::Value& v) {
                    entries.push_back({name, engine::Time::frameCount(), v});
                });
        }
    }
    int count(std::string_view name) const {
        int n = 0;
        for (const Entry& e : entries) n += e.name == name ? 1 : 0;
        return n;
    }
    int count(std::string_view name, std::string_view payload) const {
        int n = 0;
        for (const Entry& e : entries) {
            n += e.name == name && e.payload.is<std::string>() &&
                         e.payload.as<std::string>() == payload
                     ? 1
                     : 0;
        }
        return n;
    }
    std::vector<Entry> entries;

  private:
    engine::GameObject* owner_;
};

}  // namespace Mallowcrag
