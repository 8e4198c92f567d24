// The tunnel shooter played end to end: the application's scenes boot straight into the
// game (single-game mode), and a seeded player drives it through the input queue that the
// window fills — presses on the menu's buttons, the steering and firing finger, the keys
// — for ten minutes of game time at the fixture's fixed step: rounds, levels, deaths, a
// continue bought with a rewarded video and the way back to the menu after game over.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "engine/core/ascii.h"
#include "engine/core/game_object.h"
#include "engine/input/input.h"
#include "engine/platform/ad_service.h"
#include "engine/render/camera.h"
#include "framework/core/events/notification_server.h"
#include "framework/core/state/game_state_controller.h"
#include "framework/presentation/menu/menu_controller.h"
#include "games/corvantide/collectable.h"
#include "games/corvantide/corvantide.h"
#include "games/corvantide/corvantide_control.h"
#include "games/corvantide/enemy.h"
#include "games/corvantide/projectile.h"
#include "games/corvantide/tunnel_controller.h"
#include "testing/shell/single_game_fixture.h"

namespace Corvantide {
namespace {

using engine::GameObject;
using engine::Input;
using engine::InputEvent;
using engine::KeyCode;
using engine::Vector2;

class PlayTest : public testsupport::SingleGameFixture<> {
  protected:
    void SetUp() override {
        SingleGameFixture::SetUp();
        // The advertising service has a video ready at once and plays it to its end.
        ads = std::make_shared<engine::FakeAdService>();
        ads->setReady(true);
        engine::AdService::install(ads);
        ASSERT_NO_FATAL_FAILURE(bootInto(module(), std::string(kScene), "StartPanel"));
        NotificationServer::instance().addObserver(
            observers(), "enemyWasKilled", [this](const engine::Value& v) {
                if (Enemy* e = v.as<Enemy*>()) ++kills[engine::ascii::toLower(e->name())];
            });
        NotificationServer::instance().addObserver(observers(), "spikeDestroyed",
                                                   [this] { ++spikes; });
        NotificationServer::instance().addObserver(observers(), "playerDied", [this] { ++deaths; });
        NotificationServer::instance().addObserver(observers(), "continueGame",
                                                   [this] { ++continues; });
    }
    void TearDown() override {
        engine::AdService::install(nullptr);
        SingleGameFixture::TearDown();
    }

    // A press and release on the element, as the window delivers a click.
    void click(GameObject* o) { clickAt(centre(o)); }
    // Pooled objects that wait in their pool are never active or live at the same time.
    void checkPools(int frame) {
        for (Projectile* p : engine::findObjectsOfType<Projectile>(true))
            ASSERT_FALSE(p->isWaitingInPool() && p->gameObject()->activeSelf()) << frame;
        for (Collectable* c : engine::findObjectsOfType<Collectable>(true))
            ASSERT_FALSE(c->isWaitingInPool() && c->gameObject()->activeSelf()) << frame;
        if (EnemyManager* manager = EnemyManager::find()) {
            const std::set<Enemy*> unique(manager->liveEnemies.begin(), manager->liveEnemies.end());
            ASSERT_EQ(unique.size(), manager->liveEnemies.size()) << frame;
            for (Enemy* e : manager->liveEnemies) {
                ASSERT_FALSE(e->isWaitingInPool()) << frame;
                ASSERT_FALSE(e->dead) << frame;
            }
        }
    }

    // The screen point of the rim below the enemy nearest to it, or a random point.
    static Vector2 aim(std::mt19937& player) {
        Enemy* nearest = nullptr;
        if (EnemyManager* manager = EnemyManager::find()) {
            for (Enemy* e : manager->liveEnemies) {
                if (nearest == nullptr || e->cylinderPosition().y < nearest->cylinderPosition().y)
                    nearest = e;
            }
        }
        engine::Camera* camera = engine::Camera::main();
        if (nearest == nullptr || camera == nullptr) {
            return Vector2(static_cast<float>(40 + player() % 460),
                           static_cast<float>(150 + player() % 650));
        }
        const engine::Vector3 rim =
            TunnelController::EdgePointToPosition(nearest->cylinderPosition().x, 0.0f);
        const engine::Vector3 screen = camera->worldToScreenPoint(rim);
        return Vector2(screen.x, screen.y);
    }
    // The steering that follows the pointer, picked in the game's options.
    void chooseDirectSteering() {
        GameObject* options = button("StartPanel", "OptionsButton");
        ASSERT_NE(options, nullptr);
        click(options);
        runFrames(30);
        GameObject* direct = button("CorvantideOptionsMenu", "DirectToggle");
        GameObject* close = button("CorvantideOptionsMenu", "CloseButton");
        ASSERT_NE(direct, nullptr);
        ASSERT_NE(close, nullptr);
        click(direct);
        click(close);
        runFrames(30);
    }

    std::shared_ptr<engine::FakeAdService> ads;
    std::map<std::string, int> kills;
    int spikes = 0;
    int deaths = 0;
    int continues = 0;
};

TEST_F(PlayTest, TenMinutesOfSeededPlayThroughTheInputPath) {
    harness().seedRandom(7);
    std::mt19937 player(11);  // the player's own choices
    const int frames = 60 * 600;
    int rounds = 0;
    int gameOvers = 0;
    int maxLevel = 1;
    int holdFor = 0;  // frames the finger stays down, or up
    ASSERT_NO_FATAL_FAILURE(chooseDirectSteering());
    ASSERT_EQ(CorvantideControl::controlMode(), ControlMode::Direct);
    KeyCode key = KeyCode::None;
    int keyFor = 0;
    bool fingerDown = false;
    Vector2 finger;
    for (int frame = 0; frame < frames; ++frame) {
        if (GameObject* play = button("StartPanel", "PlayButton")) {
            ++rounds;
            click(play);
            continue;
        }
        if (MenuController::panelIsShowing("GameOverPanel")) {
            if (fingerDown) Input::queueEvent(InputEvent::mouseUp(finger));
            fingerDown = false;
            if (key != KeyCode::None) Input::queueEvent(InputEvent::keyUp(key));
            key = KeyCode::None;
            runFrames(30);  // the panel moves in
            if (GameObject* watch = button("GameOverPanel", "Button");
                watch != nullptr &&
                watch->transform()->parent()->gameObject()->name() == "ContinueOption") {
                click(watch);
            } else if (GameObject* menu = button("GameOverPanel", "MenuButton")) {
                ++gameOvers;
                click(menu);
            }
            runFrames(30);
            continue;
        }
        if (CorvantideControl::inUnpausedGameplay()) {
            // The finger stays on the screen most of the time (the gun fires while it is
            // down), over the lane of the enemy nearest the rim; now and then it lifts.
            if (!fingerDown && --holdFor <= 0) {
                finger = aim(player);
                Input::queueEvent(InputEvent::mouseDown(finger));
                fingerDown = true;
                holdFor = 60 + static_cast<int>(player() % 240);
            } else if (fingerDown && --holdFor <= 0) {
                Input::queueEvent(InputEvent::mouseUp(finger));
                fingerDown = false;
                holdFor = 2 + static_cast<int>(player() % 20);
            } else if (fingerDown && frame % 8 == 0) {
                finger = aim(player);
                Input::queueEvent(InputEvent::mouseMove(finger));
            }
            // Now and then a steering key, and once in a while a pause and a resume.
            if (key == KeyCode::None && player() % 90 == 0) {
                key = player() % 2 == 0 ? KeyCode::LeftArrow : KeyCode::RightArrow;
                keyFor = 10 + static_cast<int>(player() % 50);
                Input::queueEvent(InputEvent::keyDown(key));
            } else if (key != KeyCode::None && --keyFor <= 0) {
                Input::queueEvent(InputEvent::keyUp(key));
                key = KeyCode::None;
            }
            if (player() % 1500 == 0) {
                Input::queueEvent(InputEvent::keyDown(static_cast<KeyCode>('p')));
                runFrames(1);
                Input::queueEvent(InputEvent::keyUp(static_cast<KeyCode>('p')));
                runFrames(20);
                EXPECT_TRUE(CorvantideControl::paused());
                Input::queueEvent(InputEvent::keyDown(static_cast<KeyCode>('p')));
                runFrames(1);
                Input::queueEvent(InputEvent::keyUp(static_cast<KeyCode>('p')));
            }
        }
        runFrames(1);
        if (CorvantideControl* control = CorvantideControl::instance())
            maxLevel = std::max(maxLevel, control->level);
        checkPools(frame);
        if (HasFatalFailure()) return;
    }

    EXPECT_GE(rounds, 2);
    EXPECT_GE(deaths, 3);
    EXPECT_GE(continues, 1) << "a continue was offered and bought; deaths " << deaths << ", rounds "
                            << rounds << ", best " << CorvantideControl::highScore();
    EXPECT_GE(gameOvers, 1);
    EXPECT_GE(maxLevel, 3);
    // The saved counters hold every kill the game announced.
    int total = 0;
    for (const auto& [name, n] : kills) {
        total += n;
        EXPECT_EQ(GameStateController::playerIntForKey("enemy type " + name + " killed", 0), n)
            << name;
    }
    EXPECT_GT(total, 20);
    EXPECT_EQ(GameStateController::playerIntForKey("enemies killed", 0), total);
    EXPECT_EQ(GameStateController::playerIntForKey("spikes destroyed", 0), spikes);
    EXPECT_EQ(errorLines(), std::vector<std::string>{});
}

}  // namespace
}  // namespace Corvantide
