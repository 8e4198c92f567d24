// The flick puck game played end to end: the application's scenes boot straight into the
// game (single-game mode) and a seeded player flicks the puck through the input queue
// that the window fills, for ten minutes of game time at the fixture's fixed step: the
// first-time level, levels drawn by weight, lost shots, rounds that run out of shots, a
// continue and a coin doubler bought with rewarded videos, challenges won and lost, a
// quit during a level's scroll and the way back to the menu.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/preferences.h"
#include "engine/input/input.h"
#include "engine/platform/ad_service.h"
#include "engine/platform/analytics_service.h"
#include "engine/render/camera.h"
#include "engine/render/screen.h"
#include "engine/ui/rect_transform.h"
#include "framework/core/boot/boot_loading_panel.h"
#include "framework/core/boot/frame_log_recorder.h"
#include "framework/core/config/environment_controller.h"
#include "framework/core/events/notification_server.h"
#include "framework/core/state/per_game_storage.h"
#include "framework/presentation/menu/menu_controller.h"
#include "framework/presentation/pool/object_factory.h"
#include "framework/services/ads/ad_network_controller.h"
#include "games/tamsprig/board_elements.h"
#include "games/tamsprig/drag_input.h"
#include "games/tamsprig/playtime_overseer.h"
#include "games/tamsprig/puck.h"
#include "games/tamsprig/tamsprig.h"
#include "shell/challenges/challenge_manager.h"
#include "shell/scenes/boot_scenes.h"
#include "testing/framework/framework_fixture.h"
#include "testing/http_test_server.h"
#include "testing/sntp_test_server.h"

namespace Tamsprig {
namespace {

using engine::GameObject;
using engine::Input;
using engine::InputEvent;
using engine::Vector2;
using engine::Vector3;

class PlayTest : public FrameworkFixture {
  protected:
    void SetUp() override {
        FrameworkFixture::SetUp();
        engine::Screen::setSize(540, 960);
        engine::AnalyticsService::install(std::make_shared<engine::FakeAnalyticsService>());
        // The advertising service has a video ready at once and plays it to its end.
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
        BootScenes::registerScenes(
            scenes(),
            BootScenes::Options{{"-singleGameMode", "yes", "-singleGameModeScenes",
                                 std::string(kScene), "-InternetCheckURL", http.url("/"),
                                 "-moreGamesProdHost", feedHost, "-CloudTimeNTPServer1",
                                 "127.0.0.1", "-CloudTimeNTPPort", std::to_string(sntp.port())},
                                {module()}});
        scenes().loadSceneAsync(BootScenes::kBoot, engine::LoadSceneMode::Single);
        ASSERT_TRUE(runUntil(
            [] {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                return engine::findObjectOfType<MenuController>() != nullptr &&
                       MenuController::panelIsShowing("MainMenu") &&
                       engine::findObjectOfType<PlaytimeOverseer>() != nullptr &&
                       engine::findObjectOfType<BootLoadingPanel>() == nullptr;
            },
            900));
        runFrames(30);
        // A video at every offer: the continue and the doubler can both be bought within
        // the ten minutes.
        AdNetworkController::instance().videoAdMinutesInterval = 0.0f;
        // The player aims at stars and goals, seldom at coins: the doubler is offered
        // whatever the round's coins.
        EnvironmentController::addEnvironmentValueForKey("0", "coinDoublerThreshold");
        EnvironmentController::clearCache();
        GameObject* recorder = scenes().activeScene()->createObject("PlayRecorder");
        NotificationServer& bus = NotificationServer::instance();
        // A board reset (levels completed back to 0) starts the round's coin count again.
        bus.addObserver(recorder, "LevelWasCompleted", [this](const engine::Value& v) {
            if (v.as<int>() > 0) ++levels;
            if (v.as<int>() == 0) roundCoins = 0;
        });
        bus.addObserver(recorder, "StarWasCollected", [this] { ++stars; });
        bus.addObserver(recorder, "CoinWasCollected", [this] {
            ++coins;
            ++roundCoins;
        });
        bus.addObserver(recorder, "challengeCompleted", [this](const engine::Value& v) {
            if (v.is<Challenge*>()) won.insert(v.as<Challenge*>()->name);
        });
    }
    void TearDown() override {
        log.reset();
        engine::AdService::install(nullptr);
        engine::AnalyticsService::install(nullptr);
        engine::Screen::reset();
        FrameworkFixture::TearDown();
    }

    // An active object of that name anywhere (the shared close button).
    static GameObject* anywhere(const char* name) {
        for (auto* rect : engine::findObjectsOfType<engine::RectTransform>()) {
            GameObject* o = rect->gameObject();
            if (o->name() == name && o->activeInHierarchy()) return o;
        }
        return nullptr;
    }
    // The button of a banner of the game-failed panel, when that banner is up.
    GameObject* bannerButton(const char* bannerName) {
        GameObject* b = button("GameFailed", "Button");
        for (auto* rect : engine::findObjectsOfType<engine::RectTransform>()) {
            GameObject* o = rect->gameObject();
            if (o->name() == "Button" && o->activeInHierarchy() &&
                o->transform()->parent()->gameObject()->name() == bannerName)
                return b != nullptr ? o : nullptr;
        }
        return nullptr;
    }
    // The button of that name on a showing panel.
    GameObject* button(const char* panel, const char* name) {
        if (!MenuController::panelIsShowing(panel)) return nullptr;
        for (auto* rect : engine::findObjectsOfType<engine::RectTransform>()) {
            GameObject* o = rect->gameObject();
            if (o->name() != name || !o->activeInHierarchy()) continue;
            for (engine::Transform* t = o->transform(); t != nullptr; t = t->parent())
                if (t->gameObject()->name() == panel) return o;
        }
        return nullptr;
    }
    void click(GameObject* o) {
        const auto corners = o->getComponent<engine::RectTransform>()->worldCorners();
        const Vector2 at((corners[0].x + corners[2].x) * 0.5f,
                         (corners[0].y + corners[2].y) * 0.5f);
        Input::queueEvent(InputEvent::mouseDown(at));
        runFrames(1);
        Input::queueEvent(InputEvent::mouseUp(at));
        runFrames(1);
    }
    // What the player aims at: the nearest star still in the level, else the goal.
    static Vector3 target(PlaytimeOverseer& driver) {
        GameObject* level = driver.currentLevel.get();
        const Vector3 from = driver.Puck->transform()->position();
        Vector3 best = from + Vector3(0.0f, 10.0f, 0.0f);
        float bestDistance = 1e9f;
        if (level == nullptr) return best;
        for (PickupObject* p : level->getComponentsInChildren<PickupObject>()) {
            if (p->MyPickupType != PickupType::Star) continue;
            const float d = (p->transform()->position() - from).magnitude();
            if (d < bestDistance) {
                bestDistance = d;
                best = p->transform()->position();
            }
        }
        if (bestDistance < 1e9f) return best;
        if (auto* finish = level->getComponentInChildren<LevelFinishTrigger>())
            return finish->transform()->position();
        return best;
    }
    int starsInLevel(PlaytimeOverseer& driver) {
        GameObject* level = driver.currentLevel.get();
        if (level == nullptr) return 0;
        int n = 0;
        for (PickupObject* p : level->getComponentsInChildren<PickupObject>())
            n += p->MyPickupType == PickupType::Star ? 1 : 0;
        return n;
    }
    std::size_t issued() {
        ObjectFactory* factory = ObjectFactory::instance();
        std::size_t n = 0;
        if (factory != nullptr && factory->objectPool)
            for (const auto& [key, list] : factory->objectPool->activeItems) n += list.size();
        return n;
    }

    std::shared_ptr<engine::FakeAdService> ads;
    std::unique_ptr<FrameLogRecorder> log;
    testsupport::HttpTestServer http;
    testsupport::SntpTestServer sntp;
    int levels = 0;
    int stars = 0;
    int coins = 0;
    int roundCoins = 0;
    std::set<std::string> won;
};

TEST_F(PlayTest, TenMinutesOfSeededFlicksThroughTheInputPath) {
    harness().seedRandom(5);
    std::mt19937 player(13);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    const int frames = 60 * 600;
    int rounds = 0;
    int failedRounds = 0;
    int menuVisits = 0;
    int challengesPlayed = 0;
    int challengeRounds = 0;
    int continues = 0;
    int doublers = 0;
    int doubled = 0;
    int quitsDuringScroll = 0;
    int shots = 0;
    int restored = 0;
    GameObject* lastLevel = nullptr;
    int lastStars = 0;
    std::size_t mostIssued = 0;
    for (int frame = 0; frame < frames;) {
        if (button("MainMenu", "PlayButton") != nullptr) {
            runFrames(20);
            frame += 20;
            // Every third visit of the menu goes to the challenges, the first one the
            // easiest; the others play a round.
            GameObject* challenges = button("MainMenu", "ChallengesButton");
            if (challenges != nullptr && ++menuVisits % 3 == 0) {
                click(challenges);
                runFrames(30);
                std::vector<GameObject*> list;
                for (auto* rect : engine::findObjectsOfType<engine::RectTransform>())
                    if (rect->gameObject()->name().rfind("ChallengeButton", 0) == 0 &&
                        rect->gameObject()->activeInHierarchy())
                        list.push_back(rect->gameObject());
                ASSERT_FALSE(list.empty());
                click(list[challengesPlayed++ == 0 ? 0 : player() % list.size()]);
                runFrames(30);
                GameObject* start = button("ChallengeDescriptionPanel", "Start");
                if (start == nullptr) {
                    // The press missed the list (a button under the close button): back.
                    if (GameObject* close = anywhere("CloseButton")) click(close);
                    runFrames(30);
                    frame += 92;
                    continue;
                }
                click(start);
                frame += 64;
                ++challengeRounds;
                continue;
            }
            ++rounds;
            roundCoins = 0;
            click(button("MainMenu", "PlayButton"));
            frame += 2;
            continue;
        }
        if (MenuController::panelIsShowing("ChallengesPanel") &&
            !MenuController::panelIsShowing("ChallengeDescriptionPanel")) {
            runFrames(30);
            if (GameObject* close = anywhere("CloseButton")) click(close);
            runFrames(30);
            frame += 62;
            continue;
        }
        if (MenuController::panelIsShowing("GameFailed")) {
            runFrames(30);
            frame += 30;
            if (GameObject* more = bannerButton("ContinueBanner")) {
                ++continues;
                click(more);
                runFrames(30);
                frame += 32;
            } else if (GameObject* doubler = bannerButton("CoinDoublerBanner")) {
                const int paid = roundCoins;
                click(doubler);
                ASSERT_TRUE(
                    runUntil([] { return !PlaytimeOverseer::find()->CoinDoublerAvailable; }, 300));
                doubled += paid;
                ++doublers;
                frame += 32;
            } else if (GameObject* menu = button("GameFailed", "PlayButton")) {
                ++failedRounds;
                click(menu);
                frame += 2;
            }
            continue;
        }
        PlaytimeOverseer* driver = PlaytimeOverseer::find();
        DragInput* input = DragInput::find();
        ASSERT_NE(driver, nullptr);
        // Stars that reappear in the level being played were given back after a lost shot.
        const int inLevel = starsInLevel(*driver);
        if (driver->currentLevel.get() == lastLevel && inLevel > lastStars)
            restored += inLevel - lastStars;
        lastLevel = driver->currentLevel.get();
        lastStars = inLevel;

        // Now and then the player quits from the in-game options while a level scrolls on.
        if (driver->transitioningBetweenLevels && !driver->ChallengeMode && player() % 4 == 0 &&
            quitsDuringScroll < 3 && MenuController::panelIsShowing("GameView") &&
            !MenuController::panelIsShowing("GameFailed")) {
            Input::queueEvent(InputEvent::keyDown(engine::KeyCode::Escape));
            runFrames(1);
            Input::queueEvent(InputEvent::keyUp(engine::KeyCode::Escape));
            runFrames(20);
            GameObject* quit = button("OptionsMenu", "QuitGame");
            ASSERT_NE(quit, nullptr);
            click(quit);
            runFrames(90);
            EXPECT_FALSE(driver->currentLevel);
            EXPECT_TRUE(MenuController::panelIsShowing("MainMenu"));
            ++quitsDuringScroll;
            frame += 113;
            continue;
        }
        if (input != nullptr && input->allowedDrag && !driver->Puck->isMoving &&
            driver->MovesLeft > 0 && player() % 20 == 0) {
            // A flick toward the target, a little off, faster for a farther target.
            engine::Camera* camera = input->GameCamera.get();
            const Vector3 puckAt = driver->Puck->transform()->position();
            const Vector3 aim = target(*driver);
            Vector2 direction(aim.x - puckAt.x + unit(player), aim.y - puckAt.y + unit(player));
            const float distance = std::max(direction.magnitude(), 1.0f);
            direction = direction.normalized();
            const Vector3 start3 = camera->worldToScreenPoint(Vector3(0.0f, -2.0f, 0.0f));
            const Vector2 start(start3.x, start3.y);
            const float length = 160.0f;
            // The drag's speed for the distance with the puck's drag (tuned by hand).
            const float speed =
                60.0f * distance * (0.9f + 0.4f * std::abs(unit(player))) / input->heightMultiplier;
            const int steps = std::clamp(static_cast<int>(length / speed * 60.0f), 2, 40);
            Input::queueEvent(InputEvent::mouseDown(start));
            runFrames(1);
            for (int i = 1; i <= steps; ++i) {
                Input::queueEvent(InputEvent::mouseMove(
                    start + direction * (length * static_cast<float>(i) / steps)));
                runFrames(1);
            }
            Input::queueEvent(InputEvent::mouseUp(start + direction * length));
            runFrames(1);
            frame += steps + 2;
            ++shots;
        } else {
            runFrames(1);
            ++frame;
        }
        mostIssued = std::max(mostIssued, issued());
        if (HasFatalFailure()) return;
    }

    EXPECT_GE(rounds, 2);
    EXPECT_GE(failedRounds, 1);
    EXPECT_GE(levels, 3);
    EXPECT_GT(shots, 40);
    GameSpecificStorage* storage = GameSpecificStorage::instance();
    ASSERT_NE(storage, nullptr);
    const std::string prefix = storage->gamePrefix();
    EXPECT_EQ(engine::Preferences::getInt(prefix + "_TotalLevels", -1), levels);
    EXPECT_EQ(engine::Preferences::getInt(prefix + "_TotalStarCount", -1), stars - restored)
        << "stars " << stars << ", restored " << restored;
    EXPECT_EQ(engine::Preferences::getInt(prefix + "_CoinCount", -1), coins + doubled);
    EXPECT_GE(continues, 1);
    EXPECT_GE(doublers, 1) << rounds << " rounds, " << continues << " continues, " << failedRounds
                           << " failed, " << coins << " coins, " << levels << " levels, "
                           << challengeRounds << " challenges, " << quitsDuringScroll << " quits";
    EXPECT_GE(quitsDuringScroll, 1);
    EXPECT_GE(challengeRounds, 2);
    EXPECT_GE(won.size(), 1u);
    // Which challenges the seeded player wins follows its path, which differs between the
    // compilers (g++ loses one, clang wins both): the saved completions below are checked
    // against the wins either way.
    EXPECT_LE(won.size(), static_cast<std::size_t>(challengeRounds));
    // The saved completions are those of the challenges won.
    ChallengeManager* manager = ChallengeManager::instance();
    ASSERT_NE(manager, nullptr);
    for (const auto& challenge : manager->challenges)
        EXPECT_EQ(challenge->completed(), won.count(challenge->name) == 1) << challenge->name;
    // The pool's list of issued objects holds the props of the level on screen, not of
    // every level played.
    EXPECT_LE(mostIssued, 24u);
    std::vector<std::string> errors;
    for (const FrameLogRecorder::Line& line : log->lines())
        if (line.type == engine::LogType::Error) errors.push_back(line.text);
    EXPECT_EQ(errors, std::vector<std::string>{});
}

}  // namespace
}  // namespace Tamsprig
