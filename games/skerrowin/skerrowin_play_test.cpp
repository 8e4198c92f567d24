// The wrap-around shooter played end to end: the application's scenes boot straight into
// the game (single-game mode), and a seeded player drives it through the input queue that
// the window fills (presses on the menus' buttons, the aiming and firing finger, Space,
// the arrow keys, P) for ten minutes of game time at the fixture's fixed step: the
// first-time hint, rounds, levels, deaths, a continue and a coin doubler bought with
// rewarded videos, a challenge from the challenge list, game overs and the way back to the
// menu.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "engine/core/ascii.h"
#include "engine/core/game_object.h"
#include "engine/core/preferences.h"
#include "engine/input/input.h"
#include "engine/platform/ad_service.h"
#include "engine/render/camera.h"
#include "engine/ui/rect_transform.h"
#include "framework/core/config/environment_controller.h"
#include "framework/core/events/notification_server.h"
#include "framework/core/state/game_state_controller.h"
#include "framework/presentation/menu/menu_controller.h"
#include "framework/presentation/pool/object_factory.h"
#include "framework/presentation/sound/audio_source_controller.h"
#include "framework/presentation/sound/sound_controller.h"
#include "framework/services/ads/ad_network_controller.h"
#include "games/skerrowin/asteroid.h"
#include "games/skerrowin/collectable.h"
#include "games/skerrowin/playfield.h"
#include "games/skerrowin/shield.h"
#include "games/skerrowin/ship.h"
#include "games/skerrowin/skerrowin.h"
#include "games/skerrowin/skerrowin_control.h"
#include "games/skerrowin/tuning.h"
#include "testing/shell/single_game_fixture.h"

namespace Skerrowin {
namespace {

using engine::GameObject;
using engine::Input;
using engine::InputEvent;
using engine::KeyCode;
using engine::Vector2;
using engine::Vector3;

class PlayTest : public testsupport::SingleGameFixture<> {
  protected:
    void SetUp() override {
        SingleGameFixture::SetUp();
        SkerrowinControl::resetClassState();
        ads = std::make_shared<engine::FakeAdService>();
        ads->setReady(true);
        engine::AdService::install(ads);
        ASSERT_NO_FATAL_FAILURE(bootInto(module(), std::string(kScene), "MainMenu"));
        ObjectFactory* factory = ObjectFactory::find();
        ASSERT_NE(factory, nullptr);
        factory->checkForDoubleRepooling = true;
        // Rewarded videos may follow one another (the continue, then the coin doubler).
        AdNetworkController::instance().videoAdMinutesInterval = 0.0f;
        NotificationServer& bus = NotificationServer::instance();
        bus.addObserver(observers(), "asteroidWasKilled", [this](const engine::Value& v) {
            if (Asteroid* a = v.as<Asteroid*>()) ++kills[engine::ascii::toLower(a->name())];
        });
        bus.addObserver(observers(), "playerDied", [this] { ++deaths; });
        bus.addObserver(observers(), "nextLevel", [this](const engine::Value& v) {
            ++levelUps;
            bestLevel = std::max(bestLevel, v.as<int>());
        });
        bus.addObserver(observers(), "challengeCompleted", [this] {
            ++completed;
            justCompleted = true;
        });
        bus.addObserver(observers(), "playerScoreDidChange", [this](const engine::Value& v) {
            bestScore = std::max(bestScore, v.as<int>());
        });
        bus.addObserver(observers(), "LevelWasCompleted", [this] { ++levelsCompleted; });
        bus.addObserver(observers(), "PlaySoundKeyNotification", [this](const engine::Value& v) {
            if (v.as<std::string>() == Tuning::kCoinSoundKey) ++pickUps;
        });
    }
    void TearDown() override {
        engine::AdService::install(nullptr);
        SkerrowinControl::resetClassState();
        SingleGameFixture::TearDown();
    }

    // The application's shared close button, while it shows.
    static GameObject* sharedClose() {
        for (auto* rect : engine::findObjectsOfType<engine::RectTransform>()) {
            GameObject* o = rect->gameObject();
            if (o->name() == "CloseButton" && o->activeInHierarchy() &&
                o->transform()->parent()->gameObject()->name() == "SharedButtons")
                return o;
        }
        return nullptr;
    }
    // A press and release on the element, as the window delivers a click.
    void click(GameObject* o) { clickAt(centre(o)); }
    // Pooled objects that wait in their pool are never active, nor live rocks.
    void checkPools(int frame) {
        for (Projectile* p : engine::findObjectsOfType<Projectile>(true))
            ASSERT_FALSE(p->isWaitingInPool() && p->gameObject()->activeSelf()) << frame;
        for (Collectable* c : engine::findObjectsOfType<Collectable>(true))
            ASSERT_FALSE(c->isWaitingInPool() && c->gameObject()->activeSelf()) << frame;
        for (Asteroid* a : engine::findObjectsOfType<Asteroid>(true))
            ASSERT_FALSE(a->isWaitingInPool() && a->gameObject()->activeSelf()) << frame;
        if (Playfield* field = Playfield::find()) {
            const std::set<Asteroid*> unique(field->liveAsteroids.begin(),
                                             field->liveAsteroids.end());
            ASSERT_EQ(unique.size(), field->liveAsteroids.size()) << frame;
            for (Asteroid* a : field->liveAsteroids) {
                ASSERT_FALSE(a->isWaitingInPool()) << frame;
                ASSERT_FALSE(a->dead) << frame;
            }
        }
    }
    // A screen point that aims the gun at the live rock lowest on the field: the gun points
    // from the press through the ship, so the press lies a little way beyond the ship.
    static Vector2 aim(std::mt19937& player) {
        const Ship* ship = Ship::find();
        const Playfield* field = Playfield::find();
        engine::Camera* camera = engine::Camera::main();
        if (ship == nullptr || field == nullptr || camera == nullptr)
            return Vector2(270.0f, 200.0f);
        const Vector3 s = ship->transform()->position();
        const Asteroid* lowest = nullptr;
        for (const Asteroid* a : field->liveAsteroids) {
            if (lowest == nullptr ||
                a->transform()->position().y < lowest->transform()->position().y)
                lowest = a;
        }
        Vector2 dir(static_cast<float>(static_cast<int>(player() % 200) - 100) / 100.0f, 1.0f);
        if (lowest != nullptr) {
            const Vector3 r = lowest->transform()->position();
            dir = Vector2(r.x - s.x, r.y - s.y);
        }
        dir = dir.normalized();
        const Vector3 press = s - Vector3(dir.x, dir.y, 0.0f) * 0.6f;
        const Vector3 screen = camera->worldToScreenPoint(press);
        return Vector2(screen.x, std::max(screen.y, 2.0f));
    }

    std::shared_ptr<engine::FakeAdService> ads;
    std::map<std::string, int> kills;
    int deaths = 0;
    int levelUps = 0;
    int pickUps = 0;
    int continues = 0;
    int doublers = 0;
    int gameOvers = 0;
    int challenges = 0;
    int completed = 0;
    int bestScore = 0;
    int bestLevel = 0;
    int levelsCompleted = 0;
    bool justCompleted = false;
    int doubled = 0;
};

// The shield's button and its key, pressed through the input queue while Space fires:
// the shield goes up and the gun holds fire while either is held; a press on the meter
// neither aims nor fires. The game's sounds reach the sound manager's voices.
TEST_F(PlayTest, TheShieldButtonAndItsKeyRaiseTheShieldAndHoldFire) {
    if (GameObject* play = button("MainMenu", "PlayButton")) click(play);
    runFrames(30);
    if (GameObject* play = button("FTUEOverlay", "PlayButton")) click(play);
    runFrames(30);
    ASSERT_TRUE(SkerrowinControl::inUnpausedGameplay());
    if (Playfield* field = Playfield::find()) field->disable = true;  // no rocks
    Shield* shield = Shield::find();
    const Ship* ship = Ship::find();
    SoundController* sound = SoundController::find();
    ASSERT_NE(shield, nullptr);
    ASSERT_NE(ship, nullptr);
    ASSERT_NE(sound, nullptr);
    const auto heardAt = [&](const char* key) {
        for (const auto& v : sound->effectSources) {
            if (v && v->isPlaying() && v->CurrentKey() == key && v->mySource && v->mySource->clip())
                return true;
        }
        return false;
    };
    int shots = 0;
    int heard = 0;
    GameObject* counter = scenes().activeScene()->createObject("ShotCounter");
    // The sound manager observed the key before this counter: its voice plays already.
    NotificationServer::instance().addObserver(counter, "PlaySoundKeyNotification",
                                               [&](const engine::Value& v) {
                                                   if (v.as<std::string>() != "playerfire") return;
                                                   ++shots;
                                                   heard += heardAt("playerfire") ? 1 : 0;
                                               });
    EXPECT_TRUE(shield->isUp());
    EXPECT_TRUE(heardAt("shieldloop"));
    Input::queueEvent(InputEvent::keyDown(KeyCode::Space));
    ASSERT_NE(ship->fireEffect.get(), nullptr);
    int sparks = 0;
    for (int i = 0; i < 20; ++i) {
        runFrames(1);
        sparks = std::max(sparks, ship->fireEffect->particleCount());
    }
    EXPECT_FALSE(shield->isUp());
    EXPECT_FALSE(heardAt("shieldloop"));
    EXPECT_GT(shots, 0);
    EXPECT_EQ(heard, shots);
    // The muzzle flash plays at the gun.
    EXPECT_GT(sparks, 0);

    GameObject* raise = button("HUDPanel", "ShieldButton");
    ASSERT_NE(raise, nullptr);
    for (int way = 0; way < 2; ++way) {
        // First the pointer on the button, then the S key.
        const Vector2 at = centre(raise);
        if (way == 0)
            Input::queueEvent(InputEvent::mouseDown(at));
        else
            Input::queueEvent(InputEvent::keyDown(static_cast<KeyCode>('s')));
        runFrames(2);
        const int before = shots;
        runFrames(30);
        EXPECT_TRUE(shield->isUp()) << way;
        EXPECT_EQ(shots, before) << way;
        EXPECT_FALSE(ship->touchIsDown) << way;
        if (way == 0)
            Input::queueEvent(InputEvent::mouseUp(at));
        else
            Input::queueEvent(InputEvent::keyUp(static_cast<KeyCode>('s')));
        runFrames(30);
        // Space still held: the gun fires again and the shield is down.
        EXPECT_FALSE(shield->isUp()) << way;
        EXPECT_GT(shots, before) << way;
    }
    Input::queueEvent(InputEvent::keyUp(KeyCode::Space));
    runFrames(10);
    EXPECT_TRUE(shield->isUp());

    // A press on the meter's strip does not reach the play area.
    GameObject* guard = button("HUDPanel", "ShieldMeterGuard");
    ASSERT_NE(guard, nullptr);
    const int before = shots;
    Input::queueEvent(InputEvent::mouseDown(centre(guard)));
    runFrames(30);
    EXPECT_FALSE(ship->touchIsDown);
    EXPECT_EQ(shots, before);
    EXPECT_TRUE(shield->isUp());
    Input::queueEvent(InputEvent::mouseUp(centre(guard)));
    runFrames(2);
    EXPECT_EQ(errorLines(), std::vector<std::string>{});
}

TEST_F(PlayTest, TenMinutesOfSeededPlayThroughTheInputPath) {
    harness().seedRandom(7);
    std::mt19937 player(11);
    const int frames = 60 * 600;
    const int walletAtStart = SkerrowinControl::coins();
    int rounds = 0;
    int hints = 0;
    int pauses = 0;
    int maxLevel = 1;
    int holdFor = 0;
    bool fingerDown = false;
    Vector2 finger;
    KeyCode key = KeyCode::None;
    int keyFor = 0;
    const auto lift = [&] {
        if (fingerDown) Input::queueEvent(InputEvent::mouseUp(finger));
        fingerDown = false;
        if (key != KeyCode::None) Input::queueEvent(InputEvent::keyUp(key));
        key = KeyCode::None;
    };
    for (int frame = 0; frame < frames; ++frame) {
        if (GameObject* play = button("FTUEOverlay", "PlayButton")) {
            ++hints;
            runFrames(20);
            click(play);
            continue;
        }
        if (MenuController::panelIsShowing("GameOverPanel")) {
            lift();
            runFrames(30);  // the panel moves in
            GameObject* offer = button("GameOverPanel", "Button");
            const std::string kind =
                offer != nullptr ? offer->transform()->parent()->gameObject()->name() : "";
            // Every continue is taken; one coin doubler, later ones are passed over.
            if (kind == "ContinueOption" || (kind == "DoubleCoinsOption" && doublers == 0)) {
                if (kind == "ContinueOption") {
                    ++continues;
                } else {
                    ++doublers;
                    doubled += SkerrowinControl::find()->coinsCollectedThisGame;
                }
                click(offer);
            } else if (GameObject* menu = button("GameOverPanel", "MenuButton")) {
                ++gameOvers;
                click(menu);
            }
            runFrames(30);
            continue;
        }
        if (MenuController::panelIsShowing("ChallengesPanel")) {
            lift();
            runFrames(30);
            // Back to the menu through the shared close button once a challenge was played.
            GameObject* pick = challenges < 2 && !justCompleted
                                   ? button("ChallengesPanel", "ChallengeButton(Clone)")
                                   : sharedClose();
            justCompleted = false;
            if (pick != nullptr) click(pick);
            runFrames(30);
            continue;
        }
        if (GameObject* start = button("ChallengeDescriptionPanel", "Start")) {
            ++challenges;
            click(start);
            runFrames(30);
            continue;
        }
        if (GameObject* play = button("MainMenu", "PlayButton")) {
            lift();
            // Every fourth time the player picks a challenge instead.
            GameObject* list = button("MainMenu", "ChallengesButton");
            if (list != nullptr && rounds % 4 == 3 && challenges < 2) {
                ++rounds;
                click(list);
                runFrames(30);
                continue;
            }
            ++rounds;
            click(play);
            continue;
        }
        if (SkerrowinControl::inUnpausedGameplay()) {
            // The finger rests on the field most of the time (the gun fires, the shield is
            // down) and lifts now and then (the shield goes up).
            if (!fingerDown && --holdFor <= 0) {
                finger = aim(player);
                Input::queueEvent(InputEvent::mouseDown(finger));
                fingerDown = true;
                holdFor = 40 + static_cast<int>(player() % 160);
            } else if (fingerDown && --holdFor <= 0) {
                Input::queueEvent(InputEvent::mouseUp(finger));
                fingerDown = false;
                holdFor = 10 + static_cast<int>(player() % 50);
            } else if (fingerDown && frame % 6 == 0) {
                finger = aim(player);
                Input::queueEvent(InputEvent::mouseMove(finger));
            }
            // Now and then Space or a turning key, and once in a while a pause.
            if (key == KeyCode::None && player() % 120 == 0) {
                const KeyCode keys[] = {KeyCode::Space, KeyCode::LeftArrow, KeyCode::RightArrow,
                                        static_cast<KeyCode>('a'), static_cast<KeyCode>('d')};
                key = keys[player() % 5];
                keyFor = 10 + static_cast<int>(player() % 40);
                Input::queueEvent(InputEvent::keyDown(key));
            } else if (key != KeyCode::None && --keyFor <= 0) {
                Input::queueEvent(InputEvent::keyUp(key));
                key = KeyCode::None;
            }
            if (player() % 1500 == 0) {
                ++pauses;
                Input::queueEvent(InputEvent::keyDown(static_cast<KeyCode>('p')));
                runFrames(1);
                Input::queueEvent(InputEvent::keyUp(static_cast<KeyCode>('p')));
                runFrames(20);
                EXPECT_TRUE(SkerrowinControl::paused());
                EXPECT_TRUE(MenuController::panelIsShowing("PausePanel"));
                Input::queueEvent(InputEvent::keyDown(static_cast<KeyCode>('p')));
                runFrames(1);
                Input::queueEvent(InputEvent::keyUp(static_cast<KeyCode>('p')));
            }
        } else {
            lift();
        }
        runFrames(1);
        if (const SkerrowinControl* control = SkerrowinControl::find())
            maxLevel = std::max(maxLevel, control->level);
        checkPools(frame);
        if (HasFatalFailure()) return;
    }

    EXPECT_EQ(hints, 1);
    EXPECT_GE(rounds, 2);
    EXPECT_GE(deaths, 2);
    EXPECT_GE(continues, 1);
    EXPECT_GE(doublers, 1);
    EXPECT_GE(gameOvers, 1);
    EXPECT_GE(challenges, 1);
    EXPECT_GE(pauses, 1);
    EXPECT_GE(maxLevel, 2);
    EXPECT_GE(levelUps, 1);
    int total = 0;
    for (const auto& [name, n] : kills) {
        total += n;
        EXPECT_EQ(GameStateController::playerIntForKey("asteroid type " + name + " killed", 0), n)
            << name;
    }
    EXPECT_GT(total, 30);
    EXPECT_EQ(GameStateController::playerIntForKey("asteroids killed", 0), total);
    EXPECT_GT(pickUps, 0);
    // The stored totals hold what the test counted (the doubler adds a round's coins again).
    const std::string prefix = EnvironmentController::gamePrefix();
    EXPECT_EQ(engine::Preferences::getInt(prefix + "_HighScore", -1), bestScore);
    EXPECT_EQ(engine::Preferences::getInt(prefix + "_HighLevel", -1), bestLevel);
    EXPECT_EQ(engine::Preferences::getInt(prefix + "_TotalLevels", -1), levelsCompleted);
    EXPECT_EQ(engine::Preferences::getInt(prefix + "_CoinCount", -1),
              walletAtStart + 2 * pickUps + doubled);
    EXPECT_EQ(SkerrowinControl::coins(), walletAtStart + 2 * pickUps + doubled);
    EXPECT_EQ(errorLines(), std::vector<std::string>{});
    EXPECT_GE(completed, 1);
    std::printf(
        "rounds %d, deaths %d, best level %d, kills %d, coins %d, continues %d, "
        "doublers %d, challenges %d (%d completed)\n",
        rounds, deaths, maxLevel, total, pickUps, continues, doublers, challenges, completed);
}

}  // namespace
}  // namespace Skerrowin
