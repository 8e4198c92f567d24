#pragma once

// Test support of the hammer game: the application's scenes booted straight into the game
// (the shell's single-game fixture, every log level recorded) with the figure, the hammer,
// the zombie spawner and the cameras at hand. Presses and holds go through the input queue
// that the window fills.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/camera_rig/virtual_camera.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "framework/core/events/notification_server.h"
#include "framework/presentation/menu/menu_controller.h"
#include "games/mallowcrag/cameras.h"
#include "games/mallowcrag/gameplay_manager.h"
#include "games/mallowcrag/mallowcrag.h"
#include "games/mallowcrag/player.h"
#include "games/mallowcrag/score.h"
#include "games/mallowcrag/zombie.h"
#include "testing/framework/framework_fixture.h"
#include "testing/shell/single_game_fixture.h"

namespace Mallowcrag {

template <class Base = FrameworkFixture>
class MallowcragBootFixture : public testsupport::SingleGameFixture<Base> {
    using Fixture = testsupport::SingleGameFixture<Base>;

  protected:
    // A test may choose its frame step before the boot.
    virtual void beforeBoot() {}

    void SetUp() override {
        Fixture::SetUp();
        if (this->IsSkipped()) return;
        beforeBoot();
        this->verboseLogging = true;
        ASSERT_NO_FATAL_FAILURE(this->bootInto(
            module(), std::string(kScene),
            [] {
                return engine::findObjectOfType<GameplayManager>() != nullptr &&
                       MenuController::panelIsShowing("StartPanel");
            },
            10));
        player = PlayerController::instance();
        hammer = engine::findObjectOfType<PlayerHammerControl>();
        spawner = engine::findObjectOfType<ZombieController>();
        cameras = CameraManager::instance();
        ASSERT_NE(player, nullptr);
        ASSERT_NE(hammer, nullptr);
        ASSERT_NE(spawner, nullptr);
        ASSERT_NE(cameras, nullptr);
    }

    // Presses the named button of a showing panel; the test looks at the frames right
    // after the click itself.
    void press(std::string_view panel, std::string_view name) { Fixture::press(panel, name, 0); }
    // Holding and letting go anywhere on the floor (away from the buttons).
    static engine::Vector2 floorPoint() {
        return engine::Vector2(Fixture::kScreenWidth * 0.5f, Fixture::kScreenHeight * 0.55f);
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
    int linesWith(std::string_view fragment) const { return this->log->count(fragment); }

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
