// The flipper-table game played end to end: the application's scenes boot straight into
// the game (single-game mode) and a seeded player works the flippers through the input
// queue that the window fills (the left mouse button over the table, Space and the arrow
// keys), for ten minutes of game time at the fixture's fixed step: the first-time table,
// drains, a continue bought with a rewarded video, challenges won and lost, a quit from
// the in-game options and the way back to the menu.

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
#include "games/drumhollow/drumhollow.h"
#include "games/drumhollow/playtime_overseer.h"
#include "games/drumhollow/puck.h"
#include "games/drumhollow/table_controller.h"
#include "shell/challenges/challenge_manager.h"
#include "shell/collection/collection_controller.h"
#include "shell/scenes/boot_scenes.h"
#include "testing/framework/framework_fixture.h"
#include "testing/http_test_server.h"
#include "testing/sntp_test_server.h"

namespace Drumhollow {
namespace {

using engine::GameObject;
using engine::Input;
using engine::InputEvent;
using engine::KeyCode;
using engine::Vector2;
using engine::Vector3;

// Boots the application's real scenes against local servers and fake services, up to a usable main
// menu. From then on observers keep their own tally of coins, drains, best result and won
// challenges, so that a test can hold what the game stored against what was seen to happen.
class PlayTest : public FrameworkFixture {
  protected:
    void SetUp() override {
        FrameworkFixture::SetUp();
        engine::Screen::setSize(540, 960);
        // The services are installed before the boot scene loads, so the game meets the fakes from
        // its first frame.
        engine::AnalyticsService::install(std::make_shared<engine::FakeAnalyticsService>());
        // The advertising service has a video ready at once and plays it to its end.
        ads = std::make_shared<engine::FakeAdService>();
        ads->setReady(true);
        engine::AdService::install(ads);
        // Recording starts before the boot, so an error logged while loading also fails the run.
        log = std::make_unique<FrameLogRecorder>();
        http.setRoute("/", testsupport::HttpTestServer::Response{});
        testsupport::HttpTestServer::Response emptyFeed;
        emptyFeed.body = "{\"games\":[]}";
        http.setRoute("/unknown.json", emptyFeed);
        http.setRoute("/googleplay.json", emptyFeed);
        // The server's address without its closing slash, which is cut off as the last character
        // of the root's address. The feed routes bring their own leading slash.
        const std::string feedHost = http.url("/").substr(0, http.url("/").size() - 1);
        BootScenes::registerScenes(
            scenes(),
            BootScenes::Options{{"-singleGameMode", "yes", "-singleGameModeScenes",
                                 std::string(kScene), "-InternetCheckURL", http.url("/"),
                                 "-moreGamesProdHost", feedHost, "-CloudTimeNTPServer1",
                                 "127.0.0.1", "-CloudTimeNTPPort", std::to_string(sntp.port())},
                                {module()}});
        scenes().loadSceneAsync(BootScenes::kBoot, engine::LoadSceneMode::Single);
        // Booted means that the menu is showing, the driver exists and the loading panel is gone.
        // The sleep of 1 ms lets real time pass for the local servers to answer; without it the
        // frames could run out before the sockets deliver.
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
        AdNetworkController::instance().videoAdMinutesInterval = 0.0f;
        // The observers hang on an object created once the boot has settled, so that the tally
        // covers only what happens from the menu on.
        GameObject* recorder = scenes().activeScene()->createObject("PlayRecorder");
        NotificationServer& bus = NotificationServer::instance();
        bus.addObserver(recorder, "CoinWasCollected", [this] { ++coins; });
        bus.addObserver(recorder, "challengeCompleted", [this](const engine::Value& v) {
            // Names go into a set, so a challenge completed twice counts once.
            if (v.is<Challenge*>()) won.insert(v.as<Challenge*>()->name);
        });
        // A drain stores score × multiplier when it is a new best; the sound of the drain
        // comes right after, with the run's values still in place.
        bus.addObserver(recorder, "PlaySoundKeyNotification", [this](const engine::Value& v) {
            PlaytimeOverseer* driver = PlaytimeOverseer::find();
            if (!v.is<std::string>() || v.as<std::string>() != "Drumhollow_LevelFail" ||
                driver == nullptr || !driver->Puck)
                return;
            // The sound alone does not prove a drain, so the puck must also be below the table: at
            // y = -9.6 it counts, at -9.0 it does not.
            if (driver->Puck->transform()->position().y < -9.5f) {
                ++drains;
                best = std::max(best, driver->result());
            }
        });
    }
    void TearDown() override {
        // The recorder goes first and the base fixture last, so the services are taken out while
        // the engine is still up.
        log.reset();
        engine::AdService::install(nullptr);
        engine::AnalyticsService::install(nullptr);
        engine::Screen::reset();
        FrameworkFixture::TearDown();
    }

    // For objects that are not looked up by panel, such as the shared close button. Gives the
    // first active match, or null.
    static GameObject* anywhere(const char* name) {
        for (auto* rect : engine::findObjectsOfType<engine::RectTransform>()) {
            GameObject* o = rect->gameObject();
            if (o->name() == name && o->activeInHierarchy()) return o;
        }
        return nullptr;
    }
    // The button of that name on a showing panel.
    GameObject* button(const char* panel, const char* name) {
        if (!MenuController::panelIsShowing(panel)) return nullptr;
        for (auto* rect : engine::findObjectsOfType<engine::RectTransform>()) {
            GameObject* o = rect->gameObject();
            if (o->name() != name || !o->activeInHierarchy()) continue;
            // Climbs from the object to the root, so the button may be nested at any depth. The
            // panel is needed because names repeat: both the main menu and the game-failed panel
            // have a "PlayButton".
            for (engine::Transform* t = o->transform(); t != nullptr; t = t->parent())
                if (t->gameObject()->name() == panel) return o;
        }
        return nullptr;
    }
    // The button of a banner of the game-failed panel, when that banner is up.
    GameObject* bannerButton(const char* bannerName) {
        if (!MenuController::panelIsShowing("GameFailed")) return nullptr;
        for (auto* rect : engine::findObjectsOfType<engine::RectTransform>()) {
            GameObject* o = rect->gameObject();
            // The banners' buttons are all called "Button", so the name of the direct parent tells
            // them apart.
            if (o->name() == "Button" && o->activeInHierarchy() &&
                o->transform()->parent()->gameObject()->name() == bannerName)
                return o;
        }
        return nullptr;
    }
    // Presses the middle of the rectangle, taken from two opposite corners: (100, 200) and (300,
    // 260) give (200, 230). Down and up each get a frame of their own, so a click costs two
    // frames, which the callers add to their count.
    void click(GameObject* o) {
        const auto corners = o->getComponent<engine::RectTransform>()->worldCorners();
        const Vector2 at((corners[0].x + corners[2].x) * 0.5f,
                         (corners[0].y + corners[2].y) * 0.5f);
        Input::queueEvent(InputEvent::mouseDown(at));
        runFrames(1);
        Input::queueEvent(InputEvent::mouseUp(at));
        runFrames(1);
    }
    // Counts the pucks that the pool has handed out and not taken back. References that no longer
    // resolve are left out, and a missing factory or pool reads as 0.
    std::size_t pucksOut() {
        ObjectFactory* factory = ObjectFactory::instance();
        if (factory == nullptr || !factory->objectPool) return 0;
        auto found = factory->objectPool->activeItems.find("puck");
        if (found == factory->objectPool->activeItems.end()) return 0;
        std::size_t n = 0;
        for (const auto& ref : found->second) n += ref ? 1 : 0;
        return n;
    }

    std::shared_ptr<engine::FakeAdService> ads;
    std::unique_ptr<FrameLogRecorder> log;
    testsupport::HttpTestServer http;
    testsupport::SntpTestServer sntp;
    int coins = 0;
    int drains = 0;
    // The highest result seen at a drain. A run that is quit adds nothing here.
    int best = 0;
    std::set<std::string> won;
};

TEST_F(PlayTest, EveryPuckOfTheCollectionHasItsTable) {
    TableController* tables = TableController::instance();
    ASSERT_NE(tables, nullptr);
    ASSERT_GE(CollectionController::collectibles.size(), 3u);
    // A collectible without a linked template would be a puck whose Play button starts no table.
    for (const auto& collectible : CollectionController::collectibles) {
        bool found = false;
        for (const auto& table : tables->levelTemplates)
            found =
                found || table->getComponent<LevelInfo>()->linkedCollectibleId == collectible->id;
        EXPECT_TRUE(found) << "collectible " << collectible->id;
    }
    // An index of 0 or more means that the first-time table is among the templates.
    EXPECT_GE(tables->templateIndex(PlaytimeOverseer::kFirstTable), 0);
}

// Each pass of the loop looks at what is on screen and acts for it: the menu, the challenge list,
// the game-failed panel or the table. The branches add roughly the frames they used, and the loop
// ends after 60 * 600 = 36000 of them. The checks at the end then compare the tally with the
// stored values.
TEST_F(PlayTest, TenMinutesOfSeededFlippingThroughTheInputPath) {
    // The game and the player draw from separate generators, so the player's choices do not use up
    // the game's numbers and the run can be repeated.
    harness().seedRandom(11);
    std::mt19937 player(29);
    const int frames = 60 * 600;
    // Halfway across the screen, which SetUp made 540 wide.
    const Vector2 tableSpot(270.0f, 300.0f);
    const KeyCode keys[] = {KeyCode::Space, KeyCode::LeftArrow, KeyCode::RightArrow};
    int runs = 0;
    int failedRuns = 0;
    int menuVisits = 0;
    int challengeRounds = 0;
    int continues = 0;
    int doubled = 0;
    int quits = 0;
    int presses = 0;
    int mousePresses = 0;
    int holding = 0;   // frames left of the press being held
    int heldKey = -1;  // the key held, or -1 for the mouse
    int waited = 0;
    bool sawOverlay = false;
    std::size_t mostPucks = 0;
    // The release has to match the press: the mouse for -1, otherwise the same key that went down.
    auto releaseHeld = [&] {
        if (heldKey < 0) {
            Input::queueEvent(InputEvent::mouseUp(tableSpot));
        } else {
            Input::queueEvent(InputEvent::keyUp(keys[heldKey]));
        }
        holding = 0;
    };
    for (int frame = 0; frame < frames;) {
        mostPucks = std::max(mostPucks, pucksOut());
        // A drain can take the game view away in the middle of a press. Letting go here keeps the
        // key or mouse button from staying down through the menus that follow.
        if (holding > 0 && !MenuController::panelIsShowing("GameView")) releaseHeld();
        if (GameObject* play = button("MainMenu", "PlayButton")) {
            runFrames(20);
            frame += 20;
            GameObject* challenges = button("MainMenu", "ChallengesButton");
            // The count rises only while the challenges button is showing. The first such visit
            // plays an ordinary run, the second goes to the challenges, and so on in turn.
            if (challenges != nullptr && ++menuVisits % 2 == 0) {
                click(challenges);
                runFrames(30);
                std::vector<GameObject*> list;
                for (auto* rect : engine::findObjectsOfType<engine::RectTransform>())
                    if (rect->gameObject()->name().rfind("ChallengeButton", 0) == 0 &&
                        rect->gameObject()->activeInHierarchy())
                        list.push_back(rect->gameObject());
                ASSERT_FALSE(list.empty());
                // Takes the entries in turn by rounds started: with three buttons, rounds 0, 1, 2
                // and 3 press buttons 0, 1, 2 and 0.
                click(list[challengeRounds % list.size()]);
                runFrames(30);
                GameObject* start = button("ChallengeDescriptionPanel", "Start");
                // An entry that offers no Start is closed again and does not count as a round.
                if (start == nullptr) {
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
            ++runs;
            click(play);
            frame += 2;
            continue;
        }
        // The list can still be up after a description was closed, so it is closed as well to get
        // back to the menu.
        if (MenuController::panelIsShowing("ChallengesPanel") &&
            !MenuController::panelIsShowing("ChallengeDescriptionPanel")) {
            runFrames(30);
            if (GameObject* close = anywhere("CloseButton")) click(close);
            runFrames(30);
            frame += 62;
            continue;
        }
        if (MenuController::panelIsShowing("GameFailed")) {
            // Gives the panel time to settle before its banners are searched. A continue is taken
            // whenever it is offered, then the doubler, and only then the way back to the menu.
            runFrames(30);
            frame += 30;
            if (GameObject* more = bannerButton("ContinueBanner")) {
                ++continues;
                click(more);
                runFrames(30);
                frame += 32;
            } else if (GameObject* doubler = bannerButton("CoinDoublerBanner")) {
                // Read before the click, since this is the amount that the reward adds to the
                // stored total.
                const int paid = GameSpecificStorage::instance()->CoinCountThisPlaythrough();
                click(doubler);
                // Waits for the flag and not for a set number of frames, because the reward
                // arrives by callback. On the next pass the doubler is gone and the panel can be
                // left.
                ASSERT_TRUE(
                    runUntil([] { return !PlaytimeOverseer::find()->CoinDoublerAvailable; }, 300));
                doubled += paid;
                frame += 32;
            } else if (GameObject* menu = button("GameFailed", "PlayButton")) {
                ++failedRuns;
                click(menu);
                frame += 2;
            }
            continue;
        }
        PlaytimeOverseer* driver = PlaytimeOverseer::find();
        ASSERT_NE(driver, nullptr);
        sawOverlay = sawOverlay || MenuController::panelIsShowing("FTUEOverlay");
        const bool atTable = MenuController::panelIsShowing("GameView") &&
                             !MenuController::panelIsShowing("OptionsMenu") && driver->puckInPlay();
        // Now and then the player quits an ordinary run from the in-game options.
        if (atTable && holding == 0 && driver->gameInProgress && !driver->ChallengeMode &&
            quits < 2 && player() % 1500 == 0) {
            // The key goes through GameViewUI's own update, with a frame between down and up so
            // that the press is seen. The odds of 1 in 1500 are drawn only when the other
            // conditions hold, and two quits are the limit.
            Input::queueEvent(InputEvent::keyDown(KeyCode::Escape));
            runFrames(1);
            Input::queueEvent(InputEvent::keyUp(KeyCode::Escape));
            runFrames(20);
            GameObject* quit = button("OptionsMenu", "QuitGame");
            ASSERT_NE(quit, nullptr);
            click(quit);
            runFrames(60);
            // Quitting must leave nothing behind: no level, no puck outside the pool, and the menu
            // up.
            EXPECT_FALSE(driver->currentLevel);
            EXPECT_TRUE(MenuController::panelIsShowing("MainMenu"));
            EXPECT_EQ(pucksOut(), 0u);
            ++quits;
            // The sum of 1 frame for the key, 20 for the options, 2 for the click and 60 for the
            // way back.
            frame += 83;
            continue;
        }
        if (atTable && holding == 0) {
            const Vector3 at = driver->Puck->transform()->position();
            const Vector2 v = driver->Puck->MyPhysicsBody->velocity();
            // A press to start the run, and one whenever the puck comes down on a flipper.
            const bool waiting =
                driver->Puck->MyPhysicsBody->gravityScale() == 0.0f && !driver->Puck->isFalling();
            // Presses on the 31st waiting frame. The count stands still while the puck is in
            // motion, because the right-hand side is then not evaluated.
            const bool start = waiting && ++waited > 30;
            // A puck falling between -5 and -8.5 is worth a press; lower down it is too late. One
            // draw in three withholds it for that frame, which varies the timing and lets some
            // pucks through, as the test needs drains too.
            const bool save = driver->gameInProgress && at.y < -5.0f && at.y > -8.5f &&
                              v.y < 0.0f && player() % 3 != 0;
            if (start || save) {
                waited = 0;
                // The draw gives -1 to 3, and 3, which has no key, is folded into -1 below. So two
                // draws in five press the mouse and each key gets one.
                heldKey = static_cast<int>(player() % 5) - 1;  // mostly keys, some mouse
                if (heldKey > 2) heldKey = -1;
                if (heldKey < 0) {
                    Input::queueEvent(InputEvent::mouseDown(tableSpot));
                    ++mousePresses;
                } else {
                    Input::queueEvent(InputEvent::keyDown(keys[heldKey]));
                }
                // Between 8 and 17 frames. The countdown starts on the next pass, so 8 releases on
                // the eighth pass after the press.
                holding = 8 + static_cast<int>(player() % 10);
                ++presses;
            }
        } else if (holding > 0 && --holding == 0) {
            releaseHeld();
        }
        runFrames(1);
        ++frame;
        // A fatal failure inside a helper returns only from that helper, so the loop has to stop
        // itself.
        if (HasFatalFailure()) return;
    }

    // These lower bounds show that the seeded player really reached each part of the game; without
    // them the comparisons below could pass on a run where little happened.
    EXPECT_TRUE(sawOverlay);
    EXPECT_GE(runs, 2);
    EXPECT_GE(failedRuns, 1);
    EXPECT_GE(drains, 3);
    EXPECT_GE(continues, 1);
    EXPECT_GE(quits, 1);
    EXPECT_GE(challengeRounds, 2);
    EXPECT_GT(presses, 50);
    EXPECT_GT(mousePresses, 5);
    // Pucks are counted at the top of each pass, and more than one at a time would mean that a
    // round left its puck out.
    EXPECT_LE(mostPucks, 1u);
    GameSpecificStorage* storage = GameSpecificStorage::instance();
    ASSERT_NE(storage, nullptr);
    const std::string prefix = storage->gamePrefix();
    EXPECT_GT(best, 0);
    // The default of -1 tells a value that was never stored from a stored 0.
    EXPECT_EQ(engine::Preferences::getInt(prefix + "_HighScore", -1), best);
    EXPECT_EQ(engine::Preferences::getInt(prefix + "_CoinCount", -1), coins + doubled)
        << coins << " coins, " << doubled << " doubled";
    ChallengeManager* manager = ChallengeManager::instance();
    ASSERT_NE(manager, nullptr);
    // One started round can win at most one challenge.
    EXPECT_LE(won.size(), static_cast<std::size_t>(challengeRounds));
    // Checked in both directions: a challenge is stored as completed exactly when its notification
    // was seen.
    for (const auto& challenge : manager->challenges)
        EXPECT_EQ(challenge->completed(), won.count(challenge->name) == 1) << challenge->name;
    std::vector<std::string> errors;
    for (const FrameLogRecorder::Line& line : log->lines())
        if (line.type == engine::LogType::Error) errors.push_back(line.text);
    // Comparing the texts with an empty list, and not just their number, makes a failure print the
    // errors themselves.
    EXPECT_EQ(errors, std::vector<std::string>{});
    // Printed on success as well, so a change of seed or table shows how far the totals moved from
    // the bounds above.
    std::printf(
        "runs %d, failed %d, drains %d, best %d, coins %d, continues %d, challenges %d "
        "(won %zu), quits %d, presses %d\n",
        runs, failedRuns, drains, best, coins, continues, challengeRounds, won.size(), quits,
        presses);
}

}  // namespace
}  // namespace Drumhollow
