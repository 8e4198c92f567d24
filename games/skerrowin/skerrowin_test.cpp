// The wrap-around shooter's rules: the round, levels and score, the field, the rocks, the
// ship and its bullets, the shield and the coins, and the field drawn in a window.

#include "games/skerrowin/skerrowin.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/console.h"
#include "engine/core/preferences.h"
#include "engine/core/random.h"
#include "engine/core/text_asset.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/math/mathf.h"
#include "engine/physics2d/collider2d.h"
#include "engine/physics2d/physics2d.h"
#include "engine/physics2d/rigidbody2d.h"
#include "engine/render/camera.h"
#include "engine/render/png.h"
#include "engine/render/screen.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "framework/core/boot/frame_log_recorder.h"
#include "framework/core/config/environment_controller.h"
#include "framework/core/events/notification_server.h"
#include "framework/core/log/zdebug.h"
#include "framework/core/network/internet_reachability.h"
#include "framework/core/state/game_state_controller.h"
#include "framework/core/state/per_game_storage.h"
#include "framework/presentation/animation/animation_helper.h"
#include "framework/presentation/localization/device_language.h"
#include "framework/presentation/localization/localization_controller.h"
#include "framework/presentation/menu/menu_controller.h"
#include "framework/presentation/menu/panel_helper.h"
#include "framework/presentation/menu/sub_menu_controller.h"
#include "framework/presentation/pool/object_factory.h"
#include "framework/services/ads/ad_network_controller.h"
#include "framework/services/ads/ad_network_wrapper.h"
#include "games/shared/game_layers.h"
#include "games/skerrowin/asteroid.h"
#include "games/skerrowin/collectable.h"
#include "games/skerrowin/game_over_panel.h"
#include "games/skerrowin/panels.h"
#include "games/skerrowin/playfield.h"
#include "games/skerrowin/shield.h"
#include "games/skerrowin/ship.h"
#include "games/skerrowin/skerrowin_control.h"
#include "games/skerrowin/skerrowin_sound.h"
#include "games/skerrowin/tuning.h"
#include "shell/challenges/challenge_manager.h"
#include "shell/collection/collection_controller.h"
#include "shell/scenes/scene_building.h"
#include "testing/framework/framework_fixture.h"
#include "testing/window_fixture.h"

// Shared set-up of the wrap-around shooter's tests: the game scene built into the test
// scene beside what the boot scene gives it (the saved state, the pool, the menu, the
// timing helper), play time begun, the first-time hint already seen and the edge spawner
// off.
namespace Skerrowin::testsupport {

// Tests drive the round through the cached control, field, ship and shield pointers and read
// results back in two ways: posted holds the notifications seen since set-up, and log holds the
// lines logged since the recorder was made. Time moves in runFrames steps of 1/60 s, so the frame
// counts in the tests are durations: 120 frames are 2 seconds.
class SkerrowinFixture : public FrameworkFixture {
  protected:
    // The order matters: class state is reset first, then the services the scene uses are created,
    // then the scene is built, booted and given 30 frames of play time. Derived fixtures adjust
    // the field or the ship after calling this, but skipFtue has to be set before, because it is
    // read here.
    void SetUp() override {
        FrameworkFixture::SetUp();
        // Values such as inGameplay are static and outlive a test's objects, so they are reset
        // here and again in TearDown; otherwise one test would start in the state the last one
        // left.
        SkerrowinControl::resetClassState();
        ZDebug::SetLogLevel(ZDebug::LogLevel::All);
        // Created ahead of the game's objects, so errors() and logged() cover lines written during
        // set-up as well.
        log = std::make_unique<FrameLogRecorder>();
        // The fit test relies on this size: it expects a canvas of 1080 by 1920 and derives the
        // field's width and height from that ratio.
        engine::Screen::setSize(1080, 1920);
        auto* state = createObject("GameState")->addComponent<GameStateController>();
        state->bootstrap([] {});
        createObject("AnimationHelper")->addComponent<AnimationHelper>();
        factory = createObject("ObjectFactory")->addComponent<ObjectFactory>();
        // Turned on for the tests that compare errors() with an empty list after objects went back
        // to their pools.
        factory->checkForDoubleRepooling = true;
        factory->bootstrap([] {});
        // The texts in English, as the boot scenes give them.
        LocalizationController::resetClassState();
        auto* texts = createObject("Localization")->addComponent<LocalizationController>();
        texts->englishJSON = engine::TextAsset::load("localization/english.json");
        // The game's own texts, laid over the application's.
        LocalizationController::Overlay own;
        own.english = engine::TextAsset::load("games/skerrowin/localization/english.json");
        texts->overlays.push_back(std::move(own));
        texts->supportedLanguages = {DeviceLanguage::English};
        texts->setLanguage(DeviceLanguage::English);
        engine::GameObject* menu = createObject("MenuCanvas");
        menu->addComponent<engine::RectTransform>();
        menu->addComponent<engine::Canvas>();
        auto* menuController = menu->addComponent<MenuController>();
        menuController->panelHelper = menu->addComponent<PanelHelper>();
        if (skipFtue)
            engine::Preferences::setString(EnvironmentController::gamePrefix() + "_FTUEComplete",
                                           "yes");
        runFrames(1);
        buildScene(scene());
        runFrames(2);
        // The scene's boot chain is the scene booter's work in the application.
        for (SubMenuController* menus : engine::findObjectsOfType<SubMenuController>())
            menus->bootstrap([] {});
        control = SkerrowinControl::instance();
        field = Playfield::instance();
        ship = Ship::instance();
        shield = Shield::instance();
        // ASSERT_NE returns from SetUp on failure, so the lines below can use both pointers
        // without a further check.
        ASSERT_NE(control, nullptr);
        ASSERT_NE(field, nullptr);
        // Keeps random rocks out of tests that count rocks or place their own. The spawn timing
        // test turns the spawner back on for itself.
        field->disable = true;
        control->bootstrap([] {});
        // The ships of the game's script.
        CollectionController::collectibles.clear();
        // Ids 0, 1 and 2 with the third argument at 0, 10 and 20. The list is static, hence the
        // clear before the loop: without it the entries would pile up from test to test.
        for (int id = 0; id < 3; ++id)
            CollectionController::collectibles.push_back(std::make_shared<Collectible>(
                id, CollectibleUnlockType::CurrencyPurchase, id * 10, "ship"));
        control->playtimeShouldBegin();
        runFrames(30);
        observer = createObject("Observer");
        // Subscribed at the very end, so notifications posted during set-up are not in posted and
        // a test starts counting from zero.
        for (const char* name : {"startGame", "endGame", "nextLevel", "playerDied",
                                 "asteroidWasKilled", "LevelWasCompleted", "challengeCompleted",
                                 "coinsDidChange", "playerScoreDidChange", "quitGame"}) {
            NotificationServer::instance().addObserver(
                observer, name, [this, name](const engine::Value& v) {
                    // An integer payload becomes part of the recorded line: nextLevel posted with
                    // 2 is stored as "nextLevel 2", while startGame without a number is stored as
                    // its bare name. Payloads of another kind are dropped from the line.
                    posted.push_back(v.kind() == engine::Value::Kind::Int
                                         ? std::string(name) + " " + std::to_string(v.as<int>())
                                         : std::string(name));
                });
        }
    }
    // Undoes SetUp in reverse: the recorder goes first, and the base fixture's own clean-up comes
    // last, after the game's statics and the screen size are back to their defaults.
    void TearDown() override {
        log.reset();
        SkerrowinControl::resetClassState();
        engine::Screen::reset();
        FrameworkFixture::TearDown();
    }

    // Compares whole lines, so a notification with an integer payload must be asked for with its
    // number: "nextLevel" does not match a recorded "nextLevel 2".
    int countPosted(const std::string& line) const {
        return static_cast<int>(std::count(posted.begin(), posted.end(), line));
    }
    // Collects lines of type Error alone; warnings do not count. Tests compare the result with an
    // empty vector rather than checking its size, so a failure prints the offending texts.
    std::vector<std::string> errors() const {
        std::vector<std::string> out;
        // rfind with position 0 can match at the very start only, which makes it a prefix test: a
        // line that merely mentions [CloudTime] further on is still reported.
        for (const FrameLogRecorder::Line& line : log->lines()) {
            // The network clock is not part of these tests' scene.
            if (line.type == engine::LogType::Error && line.text.rfind("[CloudTime]", 0) != 0)
                out.push_back(line.text);
        }
        return out;
    }
    // Searches for a fragment in lines of any type since the recorder was made. It cannot tell
    // when a line was written, so it suits messages that appear for one reason within a test.
    bool logged(const std::string& fragment) const {
        for (const FrameLogRecorder::Line& line : log->lines()) {
            if (line.text.find(fragment) != std::string::npos) return true;
        }
        return false;
    }
    // Looks a rock template up by its exact, case-sensitive name and gives null when no template
    // has it. The templates are dereferenced unchecked, so the field's list must not hold empty
    // references.
    engine::GameObject* kind(const std::string& name) const {
        for (const engine::Ref<engine::GameObject>& t : field->asteroidTemplates) {
            if (t->name() == name) return t.get();
        }
        return nullptr;
    }
    // A rock of that kind at a point, standing still.
    Asteroid* rock(const std::string& name, engine::Vector2 at) {
        // Spawned through the field, so the rock joins liveAsteroids and dies with the round like
        // one from the edges. drawnSpeed is cleared along with the velocity because the field
        // works out a rock's speed from it; tests that want a moving rock set both.
        Asteroid* a = field->SpawnAsteroidAtPoint(kind(name), at);
        if (a != nullptr && a->rb) {
            a->rb->setVelocity(engine::Vector2());
            a->rb->setAngularVelocity(0.0f);
            a->drawnSpeed = 0.0f;
        }
        return a;
    }
    // Makes a challenge with these (lower-case) conditions the active one.
    void challenge(std::vector<std::pair<std::string, std::string>> conditions) {
        // Kept in the manager's list, as every challenge of a script is.
        ChallengeManager* manager = ChallengeManager::instance();
        // Must run before startRound, as the tests do, because a round takes its conditions when
        // it starts. The same shared object is put in the list and made active, so both places see
        // one challenge.
        manager->challenges.push_back(std::make_shared<Challenge>(
            "survive30", std::move(conditions), std::vector<std::string>{},
            "skerrowin_challenge_survive30"));
        manager->setActiveChallenge(manager->challenges.back());
    }
    // Calls FinishStartGame directly and so skips the first-time hint that StartGame can show. The
    // frame that follows already counts as play: a 2 second limit reads "1" on return, and the
    // shield has drained for one frame.
    void startRound() {
        control->FinishStartGame();
        runFrames(1);
    }

    // Read once inside SetUp, so a derived fixture must change it before calling the base SetUp.
    // When false, the preference that marks the hint as seen is not written.
    bool skipFtue = true;
    std::unique_ptr<FrameLogRecorder> log;
    ObjectFactory* factory = nullptr;
    SkerrowinControl* control = nullptr;
    Playfield* field = nullptr;
    Ship* ship = nullptr;
    Shield* shield = nullptr;
    engine::GameObject* observer = nullptr;
    // Recorded notifications in the order they were posted. Tests clear it in the middle when they
    // want counts for one phase or one case.
    std::vector<std::string> posted;
};

}  // namespace Skerrowin::testsupport

namespace Skerrowin {
namespace {

using engine::Vector2;
using engine::Vector3;
using testsupport::SkerrowinFixture;

// Slack for float results such as 2.0 * 0.9, and for limits written with four decimals.
constexpr float kTol = 1e-3f;

class RoundTest : public SkerrowinFixture {};

// ---- The round ----

TEST_F(RoundTest, ARoundStartsAtLevelOneWithTheQuotaAndTheShieldUp) {
    // Leftovers of an earlier round are faked here, so the test fails if starting a round does not
    // put the level and the kill count back.
    control->level = 5;
    control->asteroidsKilledThisGame = 9;
    startRound();
    EXPECT_TRUE(SkerrowinControl::inGameplay);
    EXPECT_EQ(control->level, 1);
    EXPECT_EQ(control->asteroidsKilledThisGame, 0);
    EXPECT_FLOAT_EQ(control->currAsteroidHPPerLevel, control->initialAsteroidHPPerLevel);
    EXPECT_EQ(countPosted("startGame"), 1);
    EXPECT_TRUE(MenuController::panelIsShowing("HUDPanel"));
    EXPECT_TRUE(shield->isUp());
    EXPECT_NEAR(shield->currCharge, 1.0f, 0.01f);  // full, one frame of drain gone
}

class FirstRoundTest : public SkerrowinFixture {
  protected:
    void SetUp() override {
        // Set before the base SetUp, which decides from this flag whether to store the hint as
        // seen.
        skipFtue = false;
        SkerrowinFixture::SetUp();
    }
};

TEST_F(FirstRoundTest, TheFirstRoundShowsTheHintOnceThenStarts) {
    // Uses StartGame instead of the startRound helper, because the hint sits between StartGame and
    // the start of play. Until the button is pressed, inGameplay must stay false and no startGame
    // may be posted.
    control->StartGame();
    runFrames(20);
    EXPECT_FALSE(SkerrowinControl::inGameplay);
    EXPECT_TRUE(MenuController::panelIsShowing("FTUEOverlay"));
    engine::GameObject* overlay = nullptr;
    for (auto* o : engine::findObjectsOfType<FTUEOverlay>()) overlay = o->gameObject();
    ASSERT_NE(overlay, nullptr);
    overlay->getComponent<FTUEOverlay>()->PlayButtonWasPressed();
    // Both presses fall into the same frame, before the overlay has had time to close. The later
    // count of exactly one startGame shows that the second was ignored.
    overlay->getComponent<FTUEOverlay>()->PlayButtonWasPressed();  // a second press: nothing
    runFrames(20);
    EXPECT_TRUE(SkerrowinControl::inGameplay);
    EXPECT_EQ(countPosted("startGame"), 1);
    EXPECT_TRUE(SkerrowinControl::playerHasCompletedFTUE());
    EXPECT_FALSE(MenuController::panelIsShowing("FTUEOverlay"));
}

TEST_F(RoundTest, LevelsRiseByDestroyedHitPointsWithoutCarryingTheRestOver) {
    // Set before the round starts, since starting copies the initial quota into the current one.
    // Level 1 then needs 10 and each further level 5 more, which gives the 15 expected below.
    control->initialAsteroidHPPerLevel = 10.0f;
    control->additionalAsteroidHPPerLevel = 5.0f;
    startRound();
    // Rocks worth 6 hit points each: 12 destroyed in level 1.
    Asteroid* a = rock("RockGiant", {-3.0f, 3.0f});
    Asteroid* b = rock("RockGiant", {3.0f, 3.0f});
    // The first kill brings 6 of 10 and the level stays; the second brings 12 and raises it. The
    // surplus of 2 is dropped, so the new level counts from 0, while the score keeps the full 12.
    a->Die(true);
    EXPECT_EQ(control->level, 1);
    b->Die(true);
    EXPECT_EQ(control->level, 2);
    EXPECT_FLOAT_EQ(control->asteroidHPKilledThisLevel, 0.0f);
    EXPECT_FLOAT_EQ(control->currAsteroidHPPerLevel, 15.0f);
    EXPECT_EQ(countPosted("nextLevel 2"), 1);
    EXPECT_EQ(countPosted("LevelWasCompleted"), 1);
    EXPECT_EQ(GameSpecificStorage::instance()->TotalLevels(), 1);
    EXPECT_EQ(SkerrowinControl::highLevel(), 2);
    EXPECT_EQ(SkerrowinControl::playerScore(), 12);
    // The level colours go round: level 6 of five colours is the first again.
    control->level = 6;
    EXPECT_EQ(SkerrowinControl::currColor(), control->levelColors[0]);
}

TEST_F(RoundTest, ChallengeConditionsArriveLowerCasedAndAreAskedSo) {
    // With a quota of 1 a single small rock would normally complete a level. Five kills that leave
    // the level at 1 therefore show that the condition was found under its lower-case key.
    control->initialAsteroidHPPerLevel = 1.0f;
    challenge({{"disablelevels", "true"}});
    startRound();
    for (int i = 0; i < 5; ++i) rock("RockSmall", {0.0f, 3.0f})->Die(true);
    EXPECT_EQ(control->level, 1);
    EXPECT_EQ(countPosted("LevelWasCompleted"), 0);
}

TEST_F(RoundTest, ChallengeTargetsEndTheRoundAtTheirMark) {
    // One row per way a challenge can end a round. kills is the number of kills needed to reach
    // the mark, and the loop asserts before each of them that the round is still running, so
    // ending too early fails as well.
    struct Case {
        const char* name;
        std::pair<std::string, std::string> condition;
        int kills;  // of 1-point rocks (quota 2)
        int level;  // where the round ends
    };
    // The quota is 2 kills per level. The kill target of 3 is met one kill into level 2. The level
    // count of 2 is met by the fourth kill, which completes level 2; the round ends there, so the
    // level stays 2 and does not become 3.
    const Case cases[] = {
        {"kill target", {"defeat asteroid number", "3"}, 3, 2},
        {"level count", {"finish after levels", "2"}, 4, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The counts of challengeCompleted and endGame below are per case, so the lines of the
        // case before must go.
        posted.clear();
        control->initialAsteroidHPPerLevel = 2.0f;
        control->additionalAsteroidHPPerLevel = 0.0f;
        challenge({c.condition});
        startRound();
        for (int i = 0; i < c.kills; ++i) {
            ASSERT_TRUE(SkerrowinControl::inGameplay) << i;
            rock("RockSmall", {0.0f, 3.0f})->Die(true);
        }
        EXPECT_FALSE(SkerrowinControl::inGameplay);
        EXPECT_EQ(control->level, c.level);
        EXPECT_EQ(countPosted("challengeCompleted"), 1);
        EXPECT_EQ(countPosted("endGame"), 1);
        runFrames(20);
        EXPECT_TRUE(MenuController::panelIsShowing("ChallengesPanel") || logged("ChallengesPanel"));
    }
}

TEST_F(RoundTest, ATimeLimitCountsDownInUnpausedPlayOnly) {
    // The limit is 120 frames. startRound uses 1 of them, leaving 1.98 s, shown as "1"; the text
    // drops the fraction.
    challenge({{"finish after seconds", "2"}});
    startRound();
    EXPECT_EQ(control->challengeScoreText, "1");  // one frame of the two seconds gone
    SkerrowinControl::setPaused(true);
    // More than 3 seconds pass under the pause, longer than the whole limit, so the round would be
    // over if paused frames counted.
    runFrames(200);
    EXPECT_TRUE(SkerrowinControl::inGameplay);
    SkerrowinControl::setPaused(false);
    runFrames(60);
    EXPECT_EQ(control->challengeScoreText, "0");  // the last second
    // This makes 118 unpaused frames, still under the limit; the 4 after it reach 122 and end the
    // round. The gap on either side leaves room for rounding in the frame times.
    runFrames(57);
    EXPECT_TRUE(SkerrowinControl::inGameplay);
    runFrames(4);
    EXPECT_FALSE(SkerrowinControl::inGameplay);
    EXPECT_EQ(countPosted("challengeCompleted"), 1);
}

TEST_F(RoundTest, ADeathShowsTheGameOverThreeQuartersOfASecondLaterHeldByAPause) {
    startRound();
    // Play stops at once, but the panel waits 0.75 s. The 120 paused frames alone would outlast
    // that wait, so the panel staying away shows that the pause holds the timer.
    ship->Die();
    EXPECT_FALSE(SkerrowinControl::inGameplay);
    SkerrowinControl::setPaused(true);
    runFrames(120);
    EXPECT_FALSE(MenuController::panelIsShowing("GameOverPanel"));
    SkerrowinControl::setPaused(false);
    runFrames(44);  // 0.733 s
    EXPECT_FALSE(MenuController::panelIsShowing("GameOverPanel"));
    // 46 unpaused frames are 0.767 s, just past the 0.75 s mark that 44 frames did not reach.
    runFrames(2);
    EXPECT_TRUE(MenuController::panelIsShowing("GameOverPanel"));
    EXPECT_FALSE(MenuController::panelIsShowing("HUDPanel"));
    EXPECT_EQ(countPosted("endGame"), 0);  // the round ends from the panel
}

TEST_F(RoundTest, QuittingWhileDyingCancelsTheWayToTheGameOver) {
    startRound();
    ship->Die();
    // Ten frames are 0.17 s, well inside the 0.75 s between the death and the panel, so the
    // pending step still exists when the player quits.
    runFrames(10);
    SkerrowinControl::setPaused(true);  // paused within the 0.75 s, then quit
    control->QuitGame();
    EXPECT_EQ(countPosted("endGame"), 1);
    // Two seconds are far more than what was left of the wait. A timer that had survived the quit
    // would have put the game over panel over the main menu by now.
    runFrames(120);
    EXPECT_FALSE(MenuController::panelIsShowing("GameOverPanel"));
    EXPECT_TRUE(MenuController::panelIsShowing("MainMenu"));
}

TEST_F(RoundTest, ScoresRoundHalvesToTheEvenNumber) {
    startRound();
    // The round is already running, so the current quota is raised as well as the initial one. The
    // five rocks are worth 9 together, far below 1000, and no level change gets in the way of the
    // score.
    control->initialAsteroidHPPerLevel = 1000.0f;
    control->currAsteroidHPPerLevel = 1000.0f;
    // Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4, where rounding up would give 3
    // and 4. The other values round to the nearest number, so a rock worth 0.4 adds nothing.
    const std::pair<float, int> cases[] = {{2.5f, 2}, {3.5f, 4}, {1.0f, 1}, {0.4f, 0}, {1.6f, 2}};
    for (const auto& [hp, points] : cases) {
        SkerrowinControl::setPlayerScore(100);
        Asteroid* a = rock("RockSmall", {0.0f, 3.0f});
        a->startingHP = hp;
        // No children, so the kill leaves no further rocks behind for the next case.
        a->numSpawnedAsteroidsOnDeath = Tovin::IntRange(0, 0);
        a->Die(true);
        EXPECT_EQ(SkerrowinControl::playerScore(), 100 + points) << hp;
        // A dead rock goes back to its pool and may be handed out again, so its worth is put back
        // to the 1 of a small rock.
        a->startingHP = 1.0f;
    }
}

// ---- A kill that ends the round ----

TEST_F(RoundTest, AKillThatCompletesAChallengeDiesOnceAndLeavesNothingBehind) {
    // The first kill meets the target, so the round ends inside big->Die itself. The end of the
    // round then kills the rocks on the field while the first death is still being worked through,
    // which is where a second death or a late child or coin could slip in.
    challenge({{"defeat asteroid number", "1"}});
    startRound();
    // At a chance of 1 a kill in play would be sure to leave a coin. Finding none below shows that
    // nothing is dropped once the kill has ended the round.
    field->coinSpawnChance = 1.0f;
    Asteroid* big = rock("RockLarge", {0.0f, 3.0f});
    Asteroid* other = rock("RockSmall", {3.0f, 3.0f});
    int explosions = 0;
    NotificationServer::instance().addObserver(observer, "PlaySoundKeyNotification",
                                               [&](const engine::Value& v) {
                                                   if (v.as<std::string>() == "asteroidexplode")
                                                       ++explosions;
                                               });
    big->Die(true);
    EXPECT_EQ(explosions, 2);  // the killed rock once, the other one on the round's end
    EXPECT_TRUE(big->dead);
    EXPECT_TRUE(other->dead);
    // Covers children too: a large rock normally splits, and these must not appear after the round
    // is over.
    EXPECT_TRUE(field->liveAsteroids.empty());
    EXPECT_EQ(engine::findObjectsOfType<Collectable>().size(), 0u);
    runFrames(5);
    for (Asteroid* a : engine::findObjectsOfType<Asteroid>()) EXPECT_TRUE(a->isWaitingInPool());
    EXPECT_EQ(errors(), std::vector<std::string>{});
}

// ---- The field ----

class FieldTest : public SkerrowinFixture {
  protected:
    // Gives the field tests fixed numbers to work with: the edges lie at x = -5 and 5 and at y =
    // -8 and 8. The resizer is switched off because it would otherwise fit the field to the screen
    // again and overwrite the scale.
    void SetUp() override {
        SkerrowinFixture::SetUp();
        // A field 10 wide and 16 high at the origin.
        field->transform()->setLocalScale(Vector3(10.0f, 16.0f, 1.0f));
        field->getComponent<PlayfieldResizer>()->setEnabled(false);
    }
};

TEST_F(FieldTest, EdgePointsShareTheEdgesByLengthAndLieOneRadiusOutside) {
    // A fixed seed makes the shares repeatable. With 6000 draws their standard deviation is about
    // 0.006, so the tolerance of 0.02 used below is a little over three of them.
    harness().seedRandom(3);
    int left = 0;
    int right = 0;
    int upper = 0;
    const int n = 6000;
    // Each point lies one radius, 0.5, beyond its edge: x is -5.5 or 5.5 at the sides and y is 8.5
    // at the top. Side points keep to the upper two thirds, from 8 - 16 * 2 / 3 = -2.667 up to 8,
    // and the bottom edge is not used.
    for (int i = 0; i < n; ++i) {
        Edge edge = Edge::Upper;
        const Vector2 p = field->RandomEdgePoint(0.5f, edge);
        if (edge == Edge::Left) {
            ++left;
            EXPECT_FLOAT_EQ(p.x, -5.5f);
            EXPECT_GE(p.y, -2.6667f - kTol);
            EXPECT_LE(p.y, 8.0f + kTol);
        } else if (edge == Edge::Right) {
            ++right;
            EXPECT_FLOAT_EQ(p.x, 5.5f);
            EXPECT_GE(p.y, -2.6667f - kTol);
            EXPECT_LE(p.y, 8.0f + kTol);
        } else {
            ++upper;
            EXPECT_FLOAT_EQ(p.y, 8.5f);
            EXPECT_LE(std::fabs(p.x), 5.0f + kTol);
        }
    }
    // The expected shares fit height / (6 * width) for each side: 16 / 60 = 0.2667, which leaves 1
    // - 0.5333 = 0.4667 for the top. At 2 by 6 the same sum gives each side 0.5 and the top 0.
    EXPECT_NEAR(left / static_cast<float>(n), 0.2667f, 0.02f);
    EXPECT_NEAR(right / static_cast<float>(n), 0.2667f, 0.02f);
    EXPECT_NEAR(upper / static_cast<float>(n), 0.4667f, 0.02f);
    // A field three times as tall as wide leaves the upper edge nothing (and divides by
    // nothing).
    field->transform()->setLocalScale(Vector3(2.0f, 6.0f, 1.0f));
    for (int i = 0; i < 500; ++i) {
        // Starts as Upper on purpose: the check below would fail if the call did not write the
        // edge it chose.
        Edge edge = Edge::Upper;
        const Vector2 p = field->RandomEdgePoint(0.1f, edge);
        EXPECT_NE(edge, Edge::Upper);
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
    }
}

TEST_F(FieldTest, SpawnIntervalsShrinkPerLevelAndKindsFollowTheLevel) {
    // The factor applies once per level, the first included. Level 1 gives 2 * 0.9 = 1.8 and 4 *
    // 0.9 = 3.6; level 3 gives 2 * 0.729 = 1.458 and 4 * 0.729 = 2.916.
    field->multiplySpawnRatePerLevel = 0.9f;
    field->spawnInterval = Tovin::FloatRange(2.0f, 4.0f);
    startRound();
    EXPECT_NEAR(field->currSpawnInterval.min, 1.8f, kTol);
    EXPECT_NEAR(field->currSpawnInterval.max, 3.6f, kTol);
    EXPECT_EQ(field->templatesForThisLevel.size(), 2u);  // the kinds of level 1
    field->StartLevel(3);
    EXPECT_NEAR(field->currSpawnInterval.min, 1.458f, kTol);
    EXPECT_NEAR(field->currSpawnInterval.max, 2.916f, kTol);
    EXPECT_EQ(field->templatesForThisLevel.size(), 3u);
    // A named kind (compared without case: values arrive lower-cased) alone.
    challenge({{"singleasteroidtype", "rocklarge"}, {"start with level difficulty", "3"}});
    // The difficulty condition makes the round begin with level 3's interval, 1.458, while the
    // kind condition cuts the three kinds of that level down to one.
    startRound();
    ASSERT_EQ(field->templatesForThisLevel.size(), 1u);
    EXPECT_EQ(field->templatesForThisLevel[0]->name(), "RockLarge");
    EXPECT_NEAR(field->currSpawnInterval.min, 1.458f, kTol);
}

TEST_F(FieldTest, TheFirstSpawnComesTwoSecondsIntoTheRoundAndTheCapHoldsTheEdges) {
    field->disable = false;
    field->maxAsteroids = 2;
    // Equal ends fix the interval at 0.1 s, or 6 frames, and the factor of 1 below keeps it there,
    // which makes the counts predictable.
    field->spawnInterval = Tovin::FloatRange(0.1f, 0.1f);
    field->multiplySpawnRatePerLevel = 1.0f;
    startRound();
    // With the frame from startRound this is 119 frames, 1.98 s, so nothing may have spawned yet.
    // Three more pass the 2 second mark, and just one rock fits before the next interval ends.
    runFrames(118);
    EXPECT_TRUE(field->liveAsteroids.empty());
    runFrames(3);
    EXPECT_EQ(field->liveAsteroids.size(), 1u);
    // One second would allow about ten more rocks at this interval, but the cap of 2 stops the
    // spawner after one.
    runFrames(60);
    EXPECT_EQ(field->liveAsteroids.size(), 2u);
    // An edge with no free point gives up after its draws instead of looping.
    field->maxAsteroids = 100;
    // A box of 100 by 100 on the rock layer covers the whole field and its surroundings, so no
    // point on the edges can be free. The 30 frames leave room for about five attempts, and the
    // test ending at all shows that they are bounded.
    engine::GameObject* wall = createObject("Wall");
    wall->setLayer(Tovin::GameLayers::kAsteroid);
    wall->addComponent<engine::BoxCollider2D>()->setSize(Vector2(100.0f, 100.0f));
    runFrames(30);
    EXPECT_TRUE(logged("no clear point on the edges"));
    // A level with no kind spawns nothing and says so.
    wall->setActive(false);
    field->templatesForThisLevel.clear();
    runFrames(30);
    EXPECT_TRUE(logged("no asteroid kind for this level"));
}

// Turns the resizer that FieldTest switched off back on and clears its margins and its remembered
// canvas size, so the two frames below have a fresh fit to do.
TEST_F(FieldTest, TheFitKeepsTheAreaAndSizesTheCamera) {
    auto* resizer = field->getComponent<PlayfieldResizer>();
    resizer->setEnabled(true);
    resizer->screenBounds = {};
    resizer->canvasSize = Vector2();
    runFrames(2);
    const engine::Rect r = resizer->contentRtf->rect();
    ASSERT_NEAR(r.width, 1080.0f, 1.0f);
    ASSERT_NEAR(r.height, 1920.0f, 1.0f);
    const Vector3 scale = field->transform()->localScale();
    // The area stays at 10 * 16 = 160 and takes on the screen's ratio: the width is sqrt(160 *
    // 1080 / 1920) = 9.487 and the height sqrt(160 * 1920 / 1080) = 16.865. The camera's size is
    // half that height, 8.433.
    EXPECT_NEAR(scale.x, 9.487f, 0.01f);
    EXPECT_NEAR(scale.y, 16.865f, 0.01f);
    EXPECT_NEAR(scale.x * scale.y, 160.0f, 0.05f);
    EXPECT_NEAR(CamController::instance()->sizeCams[0]->orthographicSize(), 8.433f, 0.01f);
    // The ship stands at a fraction of the field's height above the bottom edge, and the shield
    // moves with it, so a fit must place both.
    EXPECT_NEAR(ship->transform()->position().y, -scale.y * 0.5f + ship->verticalPosition * scale.y,
                0.01f);
    EXPECT_NEAR(shield->shieldObject->transform()->position().y, ship->transform()->position().y,
                1e-4f);
    // Margins: the field fills the free area, whose centre is half the margins' difference
    // above the canvas centre, so the field's top and bottom edges meet the margins.
    resizer->screenBounds = {0, 0, 300, 100};
    resizer->Reposition();
    const float h = field->transform()->localScale().y;
    // World units per reference pixel. It can be taken from the width because the side margins are
    // 0, so the field spans all 1080 pixels across.
    const float p = field->transform()->localScale().x / 1080.0f;
    const float camY = CamController::instance()->transform()->localPosition().y;
    const float size = CamController::instance()->sizeCams[0]->orthographicSize();
    // camY + size is the top of the view and h * 0.5 the top of the field, so their distance must
    // be the 300 pixel margin. The line below does the same for the 100 pixels at the bottom.
    EXPECT_NEAR(camY + size - h * 0.5f, 300.0f * p, 0.01f);
    EXPECT_NEAR(-h * 0.5f - (camY - size), 100.0f * p, 0.01f);
}

// ---- Rocks ----

TEST_F(FieldTest, TheBendKeepsPathsWithinTheIncidenceAngle) {
    startRound();
    Asteroid* a = rock("RockSmall", {0.0f, 0.0f});
    // vertical tells whether the angle is measured from the vertical or from the horizontal axis.
    struct Case {
        Vector2 v;
        bool vertical;
        Vector2 expected;
    };
    // The least angle is 15 degrees and the speed is kept. (1, 10) has length 10.05 and lies 5.7
    // degrees off the vertical, so it becomes 10.05 * sin 15 = 2.601 and 10.05 * cos 15 = 9.708.
    // (5, 5) is at 45 degrees and stays. Signs are kept, and the horizontal case swaps the axes.
    const Case cases[] = {
        {{1.0f, 10.0f}, true, {2.601f, 9.708f}},
        {{5.0f, 5.0f}, true, {5.0f, 5.0f}},
        {{-1.0f, -10.0f}, true, {-2.601f, -9.708f}},
        {{10.0f, 1.0f}, false, {9.708f, 2.601f}},
        // A component of 0 counts as negative.
        {{0.0f, 10.0f}, true, {-2.588f, 9.659f}},
    };
    for (const Case& c : cases) {
        a->rb->setVelocity(c.v);
        a->BendVelocity(c.vertical);
        EXPECT_NEAR(a->rb->velocity().x, c.expected.x, 0.01f) << c.v.x << "," << c.v.y;
        EXPECT_NEAR(a->rb->velocity().y, c.expected.y, 0.01f) << c.v.x << "," << c.v.y;
    }
}

TEST_F(FieldTest, ReEntrySlidesAlongTheEdgeUntilTheDiscIsFree) {
    startRound();
    Asteroid* a = rock("RockSmall", {0.0f, 0.0f});
    a->radius = 0.5f;
    // Blockers on the rock layer at the first candidates: 0, +0.025, -0.05.
    std::vector<engine::GameObject*> blockers;
    // Puts a tiny collider on the rock layer. Tests enlarge the newest one afterwards through
    // blockers.back() to choose how much of the edge it takes.
    const auto block = [&](Vector2 at) {
        engine::GameObject* o = createObject("Blocker");
        o->setLayer(Tovin::GameLayers::kAsteroid);
        o->transform()->setPosition(Vector3(at.x, at.y, 0.0f));
        o->addComponent<engine::CircleCollider2D>()->setRadius(0.01f);
        blockers.push_back(o);
    };
    const Vector2 spot(-5.5f, 2.0f);
    EXPECT_NEAR(a->FindClearLoopPoint(spot, true)->y, 2.0f, 1e-5f);
    // With the rock's radius of 0.5 and the blocker's 0.03, centres closer than 0.53 collide. The
    // candidates at 2 and 2.025 are 0.5 and 0.475 away and taken; the one at 1.95 is 0.55 away and
    // free.
    block({-5.5f, 2.5f});  // reaches the first two candidates (2, 2.025), not the third
    blockers.back()->getComponent<engine::CircleCollider2D>()->setRadius(0.03f);
    // Objects were moved through their transforms without a frame in between, so the physics world
    // has to be told before it is queried.
    engine::Physics2D::syncTransforms();
    const std::optional<Vector2> q = a->FindClearLoopPoint(spot, true);
    ASSERT_TRUE(q.has_value());
    EXPECT_NEAR(q->y, 2.0f - 0.05f, 1e-4f);
    // Everything taken: no point, and the wrap kills the rock without credit.
    block({-5.5f, 2.0f});
    blockers.back()->getComponent<engine::CircleCollider2D>()->setRadius(4.0f);
    engine::Physics2D::syncTransforms();
    EXPECT_FALSE(a->FindClearLoopPoint(spot, true).has_value());
    const int score = SkerrowinControl::playerScore();
    // Just outside the right edge and moving out: the whole disc is past 5 + 0.5, so the next
    // frames try to bring the rock in at the left, where the large blocker covers the candidates.
    a->transform()->setPosition(Vector3(5.6f, 2.0f, 0.0f));
    a->rb->setVelocity(Vector2(1.0f, 0.0f));
    a->drawnSpeed = 1.0f;
    runFrames(6);
    EXPECT_TRUE(a->dead);
    // An unchanged score tells this death apart from a kill by the player.
    EXPECT_EQ(SkerrowinControl::playerScore(), score);
}

TEST_F(FieldTest, ARockWrapsOnceItsDiscHasLeftAndKeepsItsSpeed) {
    startRound();
    Asteroid* a = rock("RockSmall", {4.0f, 1.0f});
    // At 2 units per second the rock moves 1/30 per frame and must cover 1 + r to leave the field.
    // The 120 frames of the loop are an upper bound, so a rock that does not wrap fails the assert
    // instead of looping on.
    a->rb->setVelocity(Vector2(2.0f, 0.0f));
    a->drawnSpeed = 2.0f;
    const float r = a->radius;
    bool wrapped = false;
    float before = 0.0f;
    for (int i = 0; i < 120 && !wrapped; ++i) {
        before = a->rb->position().x;
        runFrames(1);
        // The rock moves right, so x falling from one frame to the next can only mean the jump to
        // the other side; before then holds the last position ahead of it.
        wrapped = a->rb->position().x < before;
    }
    ASSERT_TRUE(wrapped);
    // The rock must be gone completely before it jumps, and it must come in with its disc still
    // outside the left edge. The slack of 0.05 and 0.1 covers a frame or so of movement.
    EXPECT_GT(before, 5.0f + r - 0.05f);
    EXPECT_LT(a->rb->position().x, -5.0f - r + 0.1f);
    EXPECT_NEAR(a->rb->position().y, 1.0f, 1e-3f);
    EXPECT_NEAR(a->rb->velocity().magnitude(), 2.0f, 1e-3f);
    // Bullet time halves it (the area itself is switched off here).
    engine::findObjectOfType<BulletTime>()->setEnabled(false);
    // The flag is set by hand; with the BulletTime component still enabled the value could be
    // overwritten. The rock keeps its drawnSpeed of 2, and the multiplier shows in the velocity.
    field->useBulletTime = true;
    runFrames(2);
    EXPECT_NEAR(a->rb->velocity().magnitude(), 2.0f * Playfield::bulletTimeMultiplier, 1e-3f);
}

TEST_F(FieldTest, ASplitPlacesTheChildrenOnAThreeQuarterCircle) {
    startRound();
    Asteroid* a = rock("RockLarge", {1.0f, 2.0f});
    // A single child takes the parent's centre and a count of 0 gives no points. Two children lie
    // on a circle of 0.75 of the parent's radius, on opposite sides, so their midpoint is the
    // centre again.
    const std::vector<Vector2> one = a->SpawnedAsteroidPositions(1);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_NEAR(one[0].x, 1.0f, 1e-5f);
    EXPECT_TRUE(a->SpawnedAsteroidPositions(0).empty());
    const std::vector<Vector2> two = a->SpawnedAsteroidPositions(2);
    ASSERT_EQ(two.size(), 2u);
    for (const Vector2& p : two)
        EXPECT_NEAR((p - Vector2(1.0f, 2.0f)).magnitude(), a->radius * 0.75f, 1e-4f);
    EXPECT_NEAR((two[0] + two[1]).x * 0.5f, 1.0f, 1e-4f);  // opposite points
    // A kill by the player spawns its children; a death without credit none.
    a->numSpawnedAsteroidsOnDeath = Tovin::IntRange(2, 2);
    a->Die(true);
    EXPECT_EQ(field->liveAsteroids.size(), 2u);
    for (Asteroid* child : field->liveAsteroids) EXPECT_EQ(child->name(), "RockMedium");
    // The ship's death clears the field without credit: the two children vanish without leaving
    // smaller rocks, and the stored kill counters stay at the 1 of the player's own kill.
    NotificationServer::instance().postNotification("playerDied");
    EXPECT_TRUE(field->liveAsteroids.empty());
    EXPECT_EQ(GameStateController::playerIntForKey("asteroids killed", 0), 1);
    // The key for the kind carries the template's name in lower case.
    EXPECT_EQ(GameStateController::playerIntForKey("asteroid type rocklarge killed", 0), 1);
}

// The effect the field placed last: the newest child under the controller's effects.
BehaviourThatPools* lastEffect(const SkerrowinControl* control) {
    // Relies on a placed effect being the last child, so it must be called right after the
    // placement. Gives null when the parent is gone or has no children, which the callers assert
    // against.
    const engine::Transform* parent = control->explosionParent.get();
    if (parent == nullptr || parent->childCount() == 0) return nullptr;
    return parent->getChild(parent->childCount() - 1)->getComponent<BehaviourThatPools>();
}

// The ease-in-out of the drift: flat at both ends, 3t^2 - 2t^3.
float easeInOut(float t) {
    // Clamped so that a time past the end stays at the full share. 0.5 gives 0.5, and 0.75 gives
    // 0.5625 * 1.5 = 0.84375.
    t = std::clamp(t, 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

TEST_F(FieldTest, PlacedEffectsDriftOverASecondOfGameTimeThenGoBackToTheirPools) {
    startRound();
    // What the test needs to predict an effect's position at any time: at share s it stands at
    // from + velocity * s, so the first one below moves from x = 1 to x = 4 in its second.
    struct Placed {
        Vector3 from;
        Vector2 velocity;
        BehaviourThatPools* effect = nullptr;
        double start = 0.0;
        int framesAfterTheSecond = 0;  // frames seen active with the second gone by
    };
    // Three different directions and starts, so a drift that used another effect's data would show
    // up as a wrong position.
    std::vector<Placed> placed = {{Vector3(1.0f, 2.0f, 0.0f), Vector2(3.0f, 0.0f)},
                                  {Vector3(-1.0f, -1.0f, 0.0f), Vector2(0.0f, -2.0f)},
                                  {Vector3(0.5f, 4.0f, 0.0f), Vector2(-1.0f, 1.5f)}};
    // Placed ten frames apart, each in its own pass of the field.
    for (std::size_t i = 0; i < placed.size(); ++i) {
        Placed& p = placed[i];
        field->ExplosionAtPoint(field->collisionTemplate.get(), p.from, 0.3f, p.velocity,
                                engine::Quaternion::euler(0.0f, 0.0f, 30.0f));
        p.effect = lastEffect(control);
        ASSERT_NE(p.effect, nullptr);
        // Each effect has its own start time. Ten frames between placements keep the three out of
        // step, and their ends fall on different frames.
        p.start = engine::Time::timeAsDouble();
        EXPECT_NEAR(p.effect->transform()->eulerAngles().z, 30.0f, 1e-3f);
        if (i + 1 < placed.size()) runFrames(10);
    }
    EXPECT_EQ(field->driftingEffectCount(), 3);
    // The last effect needs a little over 60 frames; 100 leave time for the three of them to
    // return to the pool.
    for (int frame = 0; frame < 100; ++frame) {
        runFrames(1);
        const double now = engine::Time::timeAsDouble();
        for (Placed& p : placed) {
            const auto elapsed = static_cast<float>(now - p.start);
            if (p.effect->isWaitingInPool()) {
                // Back only once the share applied last has passed the whole second.
                EXPECT_GT(elapsed, 1.0f + 1.0f / 60.0f - kTol);
                continue;
            }
            // Counts the frames on which the effect is still visible although its second has
            // passed. It must be shown at its end point once before it goes back, which the check
            // after the loop pins to exactly one frame.
            if (elapsed > 1.0f) ++p.framesAfterTheSecond;
            const Vector3 at = p.effect->transform()->position();
            const float share = easeInOut(elapsed);
            EXPECT_NEAR(at.x, p.from.x + p.velocity.x * share, 1e-4f) << frame;
            EXPECT_NEAR(at.y, p.from.y + p.velocity.y * share, 1e-4f) << frame;
            // The spark fades out over its own, shorter time and stays transparent.
            const auto* fade = p.effect->getComponent<FadingEffect>();
            ASSERT_NE(fade, nullptr);
            EXPECT_NEAR(fade->picture->color.a,
                        fade->colour.a * std::max(0.0f, 1.0f - elapsed / fade->duration), 1e-3f)
                << frame;
        }
    }
    for (const Placed& p : placed) {
        EXPECT_TRUE(p.effect->isWaitingInPool());
        EXPECT_EQ(p.framesAfterTheSecond, 1);  // shown once at the end point
    }
    EXPECT_EQ(field->driftingEffectCount(), 0);
    EXPECT_EQ(errors(), std::vector<std::string>{});
}

TEST_F(FieldTest, APauseHoldsTheDriftAndAReusedEffectBelongsToItsNewDrift) {
    startRound();
    // The velocity of 2 along x puts the effect at 2 * 0.5 = 1 after 30 frames.
    field->ExplosionAtPoint(field->explosionTemplate.get(), Vector3(0.0f, 0.0f, 0.0f), 0.5f,
                            Vector2(2.0f, 0.0f));
    BehaviourThatPools* effect = lastEffect(control);
    ASSERT_NE(effect, nullptr);
    runFrames(30);
    const float halfway = effect->transform()->position().x;
    EXPECT_NEAR(halfway, 2.0f * easeInOut(0.5f), 1e-3f);
    // The drift runs on scaled time. 200 frames at scale 0 are longer than the whole drift, yet
    // the effect must neither move nor go back to the pool.
    engine::Time::setTimeScale(0.0f);
    runFrames(200);
    EXPECT_FALSE(effect->isWaitingInPool());
    EXPECT_FLOAT_EQ(effect->transform()->position().x, halfway);
    engine::Time::setTimeScale(1.0f);
    // This brings the effect to 0.75 s, by when its picture has faded out. The transparent state
    // matters for the reuse below, which must make the picture visible again.
    runFrames(15);
    const auto* fade = effect->getComponent<FadingEffect>();
    ASSERT_NE(fade, nullptr);
    EXPECT_FLOAT_EQ(fade->picture->color.a, 0.0f);

    // Given back early and handed out again by a new placement: the old drift neither
    // moves it nor ends it, and the picture shows again.
    effect->returnSelfToPool();
    // A different start and direction from the first placement: any pull from the old drift would
    // show as a movement in x.
    field->ExplosionAtPoint(field->explosionTemplate.get(), Vector3(0.0f, 3.0f, 0.0f), 0.5f,
                            Vector2(0.0f, 1.0f));
    BehaviourThatPools* again = lastEffect(control);
    ASSERT_EQ(again, effect);  // the pool hands out the one just given back
    EXPECT_FLOAT_EQ(fade->picture->color.a, fade->colour.a);
    // One pass of the field is needed before the old entry is dropped, so the count is read after
    // a frame.
    runFrames(1);
    EXPECT_EQ(field->driftingEffectCount(), 1);  // the old drift let go
    // 45 frames into the new drift the old one would be at 1.5 s and long finished, so it would
    // already have pooled the effect. The new one is at 0.75 s and stands at 3 + 0.84375.
    runFrames(44);                               // past the end of the first drift
    EXPECT_FALSE(again->isWaitingInPool());
    EXPECT_NEAR(again->transform()->position().x, 0.0f, 1e-4f);
    EXPECT_NEAR(again->transform()->position().y, 3.0f + easeInOut(0.75f), 1e-3f);
    runFrames(20);
    EXPECT_TRUE(again->isWaitingInPool());
    EXPECT_EQ(errors(), std::vector<std::string>{});
}

}  // namespace
}  // namespace Skerrowin

namespace Skerrowin {
namespace {

// ---- The ship, its bullets, the shield and the coins ----

class PartsTest : public SkerrowinFixture {
  protected:
    // Uses the same 10 by 16 field as the field tests. The resizer that normally places the ship
    // and the shield is off, so both are put by hand 1 unit above the bottom edge.
    void SetUp() override {
        SkerrowinFixture::SetUp();
        field->transform()->setLocalScale(Vector3(10.0f, 16.0f, 1.0f));
        field->getComponent<PlayfieldResizer>()->setEnabled(false);
        ship->transform()->setPosition(Vector3(0.0f, -7.0f, 0.0f));
        shield->shieldObject->transform()->setPosition(Vector3(0.0f, -7.0f, 0.0f));
    }
    // Takes a bullet from the ship's pool without going through the gun, so a test picks the place
    // and the motion itself. A motion of zero leaves the bullet where it is, which makes a hit on
    // a rock placed there certain.
    Projectile* fire(Vector2 at, Vector2 motion) {
        engine::GameObject* o = factory->pooledObject(ship->bulletTemplate.get());
        o->transform()->setPosition(Vector3(at.x, at.y, 0.0f));
        auto* p = o->getComponent<Projectile>();
        p->motion = motion;
        return p;
    }
};

// ---- Ship and bullets ----

TEST_F(PartsTest, AHeldPressFiresAtTheRateAndTheFirstShotComesAtOnce) {
    // At 5 shots per second the shots fall at 0, 0.2, 0.4, 0.6 and 0.8 s, which makes five in the
    // first second. They are counted by the sound key the gun posts.
    ship->firingRate = 5.0f;
    startRound();
    int shots = 0;
    NotificationServer::instance().addObserver(observer, "PlaySoundKeyNotification",
                                               [&](const engine::Value& v) {
                                                   if (v.as<std::string>() == "playerfire") ++shots;
                                               });
    engine::Input::queueEvent(engine::InputEvent::keyDown(engine::KeyCode::Space));
    runFrames(1);
    EXPECT_EQ(shots, 1);
    EXPECT_FALSE(shield->isUp());  // the held press lowers the shield
    runFrames(59);                 // one second of round time in all
    EXPECT_EQ(shots, 5);
    engine::Input::queueEvent(engine::InputEvent::keyUp(engine::KeyCode::Space));
    // Half a second would be enough for two more shots, so an unchanged count shows that releasing
    // the key stops the gun.
    runFrames(30);
    EXPECT_EQ(shots, 5);
    EXPECT_TRUE(shield->isUp());  // released: the shield is up again
}

TEST_F(PartsTest, ChallengeFlagsOfTheGunAreReadInLowerCase) {
    // The second condition checks that the value is read and not just the presence of the key: "no
    // gun" set to "false" must leave the gun working.
    challenge({{"reversefiring", "true"}, {"no gun", "false"}});
    startRound();
    EXPECT_TRUE(ship->reverseFire);
    const float before = ship->lastFireTime;
    runFrames(15);  // nothing held: a reversed gun fires
    EXPECT_GT(ship->lastFireTime, before);
    challenge({{"no gun", "true"}, {"inaccurategun", "true"}});
    startRound();
    EXPECT_TRUE(ship->noGun);
    EXPECT_TRUE(ship->inaccurateGun);
    engine::Input::queueEvent(engine::InputEvent::keyDown(engine::KeyCode::Space));
    runFrames(10);
    // -1 is the value before the first shot of a round. After ten frames of a held key it shows
    // that the gun did not fire once.
    EXPECT_FLOAT_EQ(ship->lastFireTime, -1.0f);
    engine::Input::queueEvent(engine::InputEvent::keyUp(engine::KeyCode::Space));
}

TEST_F(PartsTest, AnInaccurateGunScattersItsBulletsWithinTheSpreadAndATrueOneDoesNot) {
    // The angle off straight up, which the bounces keep: |x| and |y| of the motion stay.
    const auto spreads = [&] {
        // Distinct angles, rounded to tenths of a degree so that float noise does not count as
        // scatter. A true gun gives the single entry 0, an inaccurate one several.
        std::set<int> tenths;
        float widest = 0.0f;
        for (Projectile* p : engine::findObjectsOfType<Projectile>()) {
            // Bullets back in the pool keep the motion of an earlier shot and would falsify the
            // result.
            if (p->isWaitingInPool()) continue;
            const float off =
                std::atan2(std::fabs(p->motion.x), std::fabs(p->motion.y)) * engine::Mathf::Rad2Deg;
            widest = std::max(widest, off);
            tenths.insert(static_cast<int>(std::lround(off * 10.0f)));
        }
        return std::make_pair(tenths, widest);
    };
    // The true gun goes first and shows that the spread comes from the condition. Its value is
    // spelled out as "false", so this also covers a flag that is present but off.
    for (bool inaccurate : {false, true}) {
        challenge({{"inaccurategun", inaccurate ? "true" : "false"}});
        startRound();
        engine::Input::queueEvent(engine::InputEvent::keyDown(engine::KeyCode::Space));
        runFrames(90);  // about nine shots, all still in flight
        engine::Input::queueEvent(engine::InputEvent::keyUp(engine::KeyCode::Space));
        const auto [tenths, widest] = spreads();
        if (inaccurate) {
            EXPECT_GE(tenths.size(), 4u);
            EXPECT_GT(widest, 1.0f);
            EXPECT_LE(widest, ship->inaccurateSpread + kTol);
        } else {
            EXPECT_EQ(tenths, std::set<int>{0});
        }
        // Ends the round before the next case, so that the bullets counted there come from its own
        // gun.
        control->QuitGame();
        runFrames(2);
    }
}

TEST_F(PartsTest, APressAimsThroughTheShipWithinTheLimit) {
    startRound();
    engine::Camera* camera = engine::Camera::main();
    ASSERT_NE(camera, nullptr);
    // The ship takes presses in screen pixels, so points given relative to the ship in world units
    // are converted through the main camera.
    const auto screen = [&](Vector3 world) {
        const Vector3 s = camera->worldToScreenPoint(world);
        return Vector2(s.x, s.y);
    };
    const Vector3 s = ship->transform()->position();
    // The shot leaves on the far side of the ship from the press. A press straight below therefore
    // aims straight up, which is angle 0; positive angles turn counter-clockwise.
    EXPECT_NEAR(*ship->ScreenPointToAngle(screen(s + Vector3(0.0f, -2.0f, 0.0f))), 0.0f, 0.5f);
    // Below and to the left: aims up and to the right (clockwise, negative).
    EXPECT_NEAR(*ship->ScreenPointToAngle(screen(s + Vector3(-1.0f, -1.0f, 0.0f))), -45.0f, 0.5f);
    // Far to the side: held at the limit once the gun has turned.
    engine::Input::queueEvent(
        engine::InputEvent::mouseDown(screen(s + Vector3(6.0f, 0.05f, 0.0f))));
    // A press far to the right and slightly above the ship would aim left and downwards, beyond
    // the limit. The 60 frames give the gun time to turn, and it must come to rest at maxAngle.
    NotificationServer::instance().postNotification("touchDown");
    runFrames(60);
    EXPECT_NEAR(ship->currAngle, ship->maxAngle, 0.5f);
    engine::Input::queueEvent(engine::InputEvent::mouseUp(screen(s + Vector3(6.0f, 0.05f, 0.0f))));
    runFrames(1);
    EXPECT_FALSE(ship->touchIsDown);
    // The keys turn the gun the other way.
    engine::Input::queueEvent(engine::InputEvent::keyDown(engine::KeyCode::RightArrow));
    runFrames(30);
    engine::Input::queueEvent(engine::InputEvent::keyUp(engine::KeyCode::RightArrow));
    runFrames(1);
    // Half a second of turning at keyTurnSpeed, starting from the limit the press left behind. The
    // tolerance of 2.5 degrees allows for a few frames more or less of key handling.
    EXPECT_NEAR(ship->currAngle, ship->maxAngle - ship->keyTurnSpeed * 30.0f / 60.0f, 2.5f);
}

TEST_F(PartsTest, AShipDiesOnceALifeAndOnlyInPlay) {
    startRound();
    shield->DeactivateShield();
    // A full shield holds 1, so a least charge of 2 can never be met. Without this the shield
    // would come up again by itself, since no press is held, and take the rocks in the ship's
    // place.
    shield->minChargeToUse = 2.0f;  // the shield stays down
    const Vector3 at = ship->transform()->position();
    // Both rocks overlap the ship in the same frame, so two contacts arrive together and must lead
    // to a single playerDied.
    rock("RockSmall", {at.x - 0.1f, at.y});
    rock("RockSmall", {at.x + 0.1f, at.y});
    runFrames(3);
    EXPECT_EQ(countPosted("playerDied"), 1);
    EXPECT_FALSE(SkerrowinControl::inGameplay);
}

TEST_F(PartsTest, BulletsBounceOffEveryEdgeAndLiveTheirLifespan) {
    startRound();
    // The bullet moves 0.1 per frame on each axis, reaching the top edge after about 5 frames and
    // the right edge after about 10. After 30 frames both components have turned negative and it
    // is well inside again.
    Projectile* p = fire({4.0f, 7.5f}, {6.0f, 6.0f});
    // A bullet points along its motion, after every bounce too.
    const auto facesItsMotion = [p] {
        // The bullet's picture points up at rotation 0 while atan2 measures from the x axis, hence
        // the 90 degrees. std::remainder folds the difference into -180 to 180, so 359.99 and
        // -0.01 count as equal.
        const float want = std::atan2(p->motion.y, p->motion.x) * engine::Mathf::Rad2Deg - 90.0f;
        const float diff = std::remainder(p->transform()->eulerAngles().z - want, 360.0f);
        return std::fabs(diff) < 0.01f;
    };
    runFrames(1);
    EXPECT_TRUE(facesItsMotion());
    runFrames(29);
    EXPECT_LT(p->motion.x, 0.0f);
    EXPECT_LT(p->motion.y, 0.0f);
    EXPECT_TRUE(facesItsMotion());
    const Vector3 at = p->transform()->position();
    EXPECT_LE(std::fabs(at.x), 5.0f);
    EXPECT_LE(std::fabs(at.y), 8.0f);
    // Moved by hand next to the lower left corner while heading down and to the left, so both
    // edges are met within the two frames.
    p->transform()->setPosition(Vector3(-4.9f, -7.9f, 0.0f));
    runFrames(2);
    EXPECT_GT(p->motion.x, 0.0f);  // the bottom edge reflects too
    EXPECT_GT(p->motion.y, 0.0f);
    EXPECT_TRUE(facesItsMotion());
    SkerrowinControl::setPaused(true);
    runFrames(400);
    EXPECT_TRUE(p->gameObject()->activeSelf());  // a pause does not age it
    SkerrowinControl::setPaused(false);
    // The full lifespan runs after the pause. The bullet's age must have stood still for the 400
    // paused frames, which the check above shows, and the two extra frames cover rounding.
    runFrames(static_cast<int>(p->lifespan * 60.0f) + 2);
    EXPECT_TRUE(p->isWaitingInPool());
}

TEST_F(PartsTest, HitsTakeHitPointsFlashAndTheLastOneKills) {
    startRound();
    Asteroid* a = rock("RockMedium", {0.0f, 2.0f});  // 2 hit points
    a->numSpawnedAsteroidsOnDeath = Tovin::IntRange(0, 0);
    // A bullet without motion on top of the rock hits it in the next frame and is used up: it goes
    // back to the pool although the rock survives.
    Projectile* first = fire({0.0f, 2.0f}, {0.0f, 0.0f});
    runFrames(1);
    EXPECT_TRUE(first->isWaitingInPool());
    EXPECT_FLOAT_EQ(a->hp, 1.0f);
    EXPECT_EQ(a->svg->color, field->asteroidFlashColor);
    // The flash is short. Ten frames, 0.17 s, are enough for the rock to return to the level's
    // colour.
    runFrames(10);
    EXPECT_EQ(a->svg->color, SkerrowinControl::currColor());
    fire({0.0f, 2.0f}, {0.0f, 0.0f});
    runFrames(1);
    EXPECT_TRUE(a->dead);
    // The score is the rock's starting worth of 2, paid once at the kill and not per hit.
    EXPECT_EQ(SkerrowinControl::playerScore(), 2);
}

TEST_F(PartsTest, ABulletOnTwoRocksActsOnceAndABulletPooledAtTheEndIsNotReturnedAgain) {
    challenge({{"defeat asteroid number", "1"}});
    startRound();
    // The rocks are 0.05 apart with the bullet between them, so it touches both in the same frame.
    Asteroid* a = rock("RockSmall", {0.0f, 2.0f});
    Asteroid* b = rock("RockSmall", {0.05f, 2.0f});
    fire({0.02f, 2.0f}, {0.0f, 0.0f});
    runFrames(2);
    // One of them took the bullet, and its kill ended the round (which took the other).
    EXPECT_EQ(control->asteroidsKilledThisGame, 1);
    EXPECT_TRUE(a->dead && b->dead);
    // The kill ends the round, which pools the bullets in flight, this one among them. Returning
    // it a second time after the hit would be logged as an error.
    EXPECT_EQ(errors(), std::vector<std::string>{});
}

// ---- Shield ----

TEST_F(PartsTest, TheShieldDrainsWhileUpAndRechargesWhileDownByItsCapacity) {
    // A full charge of 1 drained at 0.25 per second lasts 4 s, or 240 frames; a capacity of 2
    // doubles that to 480. The values 0 and -3 are not usable and must act like 1.
    shield->drainSpeed = 0.25f;
    shield->rechargeSpeed = 0.25f;
    shield->minChargeToUse = 0.3f;
    struct Case {
        const char* capacity;
        int framesUp;  // frames a full shield lasts
    };
    const Case cases[] = {{"1", 240}, {"2", 480}, {"0", 240}, {"-3", 240}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.capacity);
        challenge({{"shield capacity", c.capacity}});
        startRound();
        ASSERT_TRUE(shield->isUp());
        // With the frame from startRound the shield has been up for two frames less than its
        // limit; the next five carry it past. The margin absorbs rounding in the summed drain.
        runFrames(c.framesUp - 3);
        EXPECT_TRUE(shield->isUp());
        runFrames(5);
        EXPECT_FALSE(shield->isUp());
        // Recharging adds about 0.004 per frame, so after the few frames since it ran empty the
        // charge is still far below the 0.3 needed to raise the shield.
        EXPECT_LT(shield->currCharge, 0.02f);  // emptied, and recharging since
        // Too weak to go up again until it is back at the least charge.
        shield->ActivateShield();
        EXPECT_FALSE(shield->isUp());
        EXPECT_EQ(shield->meters[0]->color(), shield->lowColor);
        // The round is closed by hand, so that the next case starts a new one with a full shield.
        control->FullGameOver();
        SkerrowinControl::inGameplay = false;
    }
    EXPECT_TRUE(logged("shield capacity 0 is not above 0"));
}

TEST_F(PartsTest, RaisingTheShieldKillsWhatItOverlapsAndPaysForEachOnce) {
    // A medium rock weighs 2 and so costs 0.2. Two of them take the charge from 1 to 0.6, which
    // leaves the shield up; paying twice for one rock would show as a lower value.
    shield->drainPerAsteroidWeight = 0.1f;
    startRound();
    shield->DeactivateShield();
    // The shield has been draining since the round began, so the charge is set back to a round
    // number.
    shield->currCharge = 1.0f;
    const Vector3 at = shield->shieldObject->transform()->position();
    Asteroid* a = rock("RockMedium", {at.x - 0.4f, at.y + 0.4f});
    Asteroid* b = rock("RockMedium", {at.x + 0.4f, at.y + 0.4f});
    a->numSpawnedAsteroidsOnDeath = Tovin::IntRange(0, 0);
    b->numSpawnedAsteroidsOnDeath = Tovin::IntRange(0, 0);
    // The rocks were placed after the last physics step, and raising the shield asks the physics
    // world at once what it overlaps.
    engine::Physics2D::syncTransforms();
    shield->ActivateShield();
    EXPECT_TRUE(a->dead && b->dead);
    EXPECT_NEAR(shield->currCharge, 0.6f, 1e-4f);
    EXPECT_TRUE(shield->isUp());
    EXPECT_EQ(SkerrowinControl::playerScore(), 4);
    // A rock striking it costs its weight and bounces off.
    shield->HitAsteroid(3.0f);
    EXPECT_NEAR(shield->currCharge, 0.3f, 1e-4f);
}

TEST_F(PartsTest, AShieldKillThatCompletesAChallengeLeavesTheShieldDown) {
    challenge({{"defeat asteroid number", "1"}});
    startRound();
    shield->DeactivateShield();
    const Vector3 at = shield->shieldObject->transform()->position();
    // Two rocks under the shield and a target of one kill: the round ends while the shield is
    // still going through what it overlaps. The rest must not count as kills, and the raise must
    // not be carried through afterwards.
    rock("RockSmall", {at.x, at.y + 0.3f});
    rock("RockSmall", {at.x + 0.5f, at.y + 0.3f});
    engine::Physics2D::syncTransforms();
    shield->ActivateShield();
    EXPECT_EQ(countPosted("asteroidWasKilled"),
              1);  // the second rock died with the round, not as a kill
    EXPECT_FALSE(shield->isUp());
    EXPECT_FALSE(SkerrowinControl::inGameplay);
}

// ---- Coins ----

TEST_F(PartsTest, ACoinTurnsInwardAFrameAfterItIsPlacedAndPaysTwo) {
    startRound();
    struct Case {
        Vector2 at;
        Vector2 turned;
    };
    // Each component is turned to point at the middle. At (3, 4) both have to flip; at (-3, 4) the
    // rightward one already leads inwards and stays, so only y changes.
    const Case cases[] = {{{3.0f, 4.0f}, {-1.0f, -1.0f}}, {{-3.0f, 4.0f}, {1.0f, -1.0f}}};
    for (const Case& c : cases) {
        field->SpawnCoinAtPoint(c.at);
        Collectable* coin = nullptr;
        // Keeps the last coin found, which is the right one because the coin of the case before
        // went back to its pool.
        for (Collectable* k : engine::findObjectsOfType<Collectable>()) coin = k;
        ASSERT_NE(coin, nullptr);
        // Overwrites the random start velocity before the first frame, the moment at which the
        // coin is turned.
        coin->velocity = Vector2(1.0f, 1.0f);
        runFrames(1);
        EXPECT_NEAR(coin->velocity.x, c.turned.x, 1e-5f);
        EXPECT_NEAR(coin->velocity.y, c.turned.y, 1e-5f);
        coin->returnSelfToPool();
    }
    const int wallet = SkerrowinControl::coins();
    field->SpawnCoinAtPoint({0.0f, 2.0f});
    // A resting bullet on the coin collects it. Both the wallet and the round's own count must
    // rise by 2.
    fire({0.0f, 2.0f}, {0.0f, 0.0f});
    runFrames(2);
    EXPECT_EQ(SkerrowinControl::coins(), wallet + 2);
    EXPECT_EQ(control->coinsCollectedThisGame, 2);
    // Outside a round, coins do not count toward the round's.
    SkerrowinControl::inGameplay = false;
    SkerrowinControl::setCoins(SkerrowinControl::coins() + 5);
    EXPECT_EQ(control->coinsCollectedThisGame, 2);
}

TEST_F(PartsTest, ACoinLeavesWhenItsDiscIsOffTheFieldAndAtTheRoundEnd) {
    startRound();
    field->SpawnCoinAtPoint({4.9f, 0.0f});
    Collectable* coin = nullptr;
    for (Collectable* k : engine::findObjectsOfType<Collectable>()) coin = k;
    ASSERT_NE(coin, nullptr);
    runFrames(1);
    // Set after the first frame, because that frame turns a coin's velocity inwards. At 3 units
    // per second the coin covers 1.5 in the 30 frames, from 4.9 to well past the edge at 5.
    coin->velocity = Vector2(3.0f, 0.0f);
    runFrames(30);
    EXPECT_TRUE(coin->isWaitingInPool());
    field->SpawnCoinAtPoint({0.0f, 0.0f});
    runFrames(1);
    control->FullGameOver();
    // The argument true includes inactive objects, so pooled coins are looked at too and must be
    // switched off.
    for (Collectable* k : engine::findObjectsOfType<Collectable>(true))
        EXPECT_FALSE(k->gameObject()->activeSelf());
    EXPECT_EQ(errors(), std::vector<std::string>{});
}

}  // namespace
}  // namespace Skerrowin

// ---- Game over, continue, coin doubler, menus, HUD, music ----

namespace Skerrowin {
namespace {

using engine::Vector2;
using engine::Vector3;

// A rewarded-video network whose videos are always there and watched to the end.
class WatchedVideos : public NoAdsWrapper {
  public:
    // Number of videos started, which shows that a double press plays one.
    int shown = 0;
    bool isVideoAdAvailable() override { return true; }
    bool isVideoAdAvailable(std::string_view) override { return true; }
    // Runs the completion before returning, so code that follows a video in the game is reached
    // within the call. The completion may be empty and is checked first.
    void showVideoAd(std::string_view, RewardCompletion completion) override {
        ++shown;
        if (completion) completion(10);
    }
};

class GameOverTest : public testsupport::SkerrowinFixture {
  protected:
    void SetUp() override {
        SkerrowinFixture::SetUp();
        auto network = std::make_unique<WatchedVideos>();
        // The plain pointer is taken before ownership moves to the controller, which keeps the
        // network alive from then on; the tests use it to read shown.
        videos = network.get();
        AdNetworkController::instance().adNetwork = std::move(network);
        InternetReachability::internetIsAvailable = true;
        // The panel is hidden at this point, hence the search that includes inactive objects.
        panel = engine::findObjectOfType<GameOverPanel>(true);
        ASSERT_NE(panel, nullptr);
    }
    // A round that ends with this score and these round coins, the game over panel up.
    void dieWith(int score, int roundCoins) {
        // The score and coins are set before the death, since the panel picks its offer from them.
        // 60 frames pass the 0.75 s wait. The assert leaves just this helper, so a calling test
        // runs on after a failure.
        SkerrowinControl::setPlayerScore(score);
        control->coinsCollectedThisGame = roundCoins;
        ship->Die();
        runFrames(60);
        ASSERT_TRUE(MenuController::panelIsShowing("GameOverPanel"));
    }
    // An empty reference counts as not shown, so a banner missing from the scene does not crash
    // the count.
    bool active(const engine::Ref<engine::GameObject>& o) const { return o && o->activeSelf(); }
    // Adds up the booleans as 0 or 1. The panel has room for one offer, so the tests expect
    // exactly 1.
    int bannersShown() const {
        return active(panel->continueOption) + active(panel->doubleCoinsOption) +
               active(panel->moreGamesBox) + active(panel->signupForMailingListBanner);
    }
    void finishVideo() { runFrames(10); }

    WatchedVideos* videos = nullptr;
    GameOverPanel* panel = nullptr;
};

TEST_F(GameOverTest, OneContinueKeepsTheRoundsProgressAndASecondDeathOffersNone) {
    // A quota of 3 lets one giant rock worth 6 bring level 2, so there is progress a continue
    // could lose.
    control->initialAsteroidHPPerLevel = 3.0f;
    startRound();
    rock("RockGiant", {0.0f, 3.0f})->Die(true);  // level 2
    const int level = control->level;
    // One point over the minimum, so the continue is offered. The later death has an even higher
    // score, which leaves the continue already used as the reason for the missing offer.
    dieWith(control->minPointsForContinue + 1, 0);
    EXPECT_TRUE(active(panel->continueOption));
    EXPECT_EQ(bannersShown(), 1);
    panel->ContinueButtonPress();
    panel->ContinueButtonPress();  // a second press in the same frame: one video
    finishVideo();
    EXPECT_EQ(videos->shown, 1);
    EXPECT_TRUE(SkerrowinControl::inGameplay);
    EXPECT_TRUE(control->haveContinuedCurrentGame);
    EXPECT_EQ(control->level, level);
    EXPECT_EQ(SkerrowinControl::playerScore(), control->minPointsForContinue + 1);
    EXPECT_TRUE(ship->alive);
    EXPECT_TRUE(MenuController::panelIsShowing("HUDPanel"));
    dieWith(control->minPointsForContinue + 50, 0);
    EXPECT_FALSE(active(panel->continueOption));
    EXPECT_EQ(bannersShown(), 1);
}

TEST_F(GameOverTest, TheDoublerAddsTheRoundsCoinsOnceAndReturnsToTheMenu) {
    startRound();
    SkerrowinControl::setCoins(43);  // 7 of them gained in this round
    // Setting the wallet during play also adds to the round's count, so the count is put to the
    // intended 7 by hand.
    control->coinsCollectedThisGame = 7;
    dieWith(0, 7);
    ASSERT_TRUE(active(panel->doubleCoinsOption));
    EXPECT_EQ(SkerrowinControl::coins(), 43);
    // The wallet changes while the panel is open. The doubler must add 7 to the present 50 and
    // arrive at 57; working from the 43 at the time of death would give 50.
    SkerrowinControl::setCoins(50);
    // Earlier wallet changes posted coinsDidChange too, so the list is emptied to count the
    // doubler's own.
    posted.clear();
    panel->DoubleCoinsButtonPress();
    finishVideo();
    EXPECT_EQ(SkerrowinControl::coins(), 57);
    EXPECT_EQ(countPosted("coinsDidChange 57"), 2);
    EXPECT_EQ(countPosted("endGame"), 1);
    runFrames(30);
    EXPECT_TRUE(MenuController::panelIsShowing("MainMenu"));
}

TEST_F(GameOverTest, BackEndsTheRoundOnceAndShowsTheMenu) {
    startRound();
    dieWith(0, 0);
    panel->BackToMainMenu();
    // The second press comes in the same frame, while the panel is still there, and must not end
    // the round again.
    panel->BackToMainMenu();
    EXPECT_EQ(countPosted("endGame"), 1);
    EXPECT_FALSE(shield->isUp());
    runFrames(30);
    EXPECT_TRUE(MenuController::panelIsShowing("MainMenu"));
    EXPECT_FALSE(MenuController::panelIsShowing("GameOverPanel"));
}

TEST_F(GameOverTest, TheBannerAlternatesAndRateAndShareNeverShowTogether) {
    std::vector<bool> answers;
    // Four calls flip the stored alternator an even number of times, back to the value it had
    // before the first one.
    for (int i = 0; i < 4; ++i) answers.push_back(SkerrowinControl::shouldShowGameBanner());
    // No feed content: false every time, while the stored alternator flips.
    EXPECT_EQ(answers, std::vector<bool>(4, false));
    EXPECT_FALSE(
        GameStateController::playerBoolForKey(SkerrowinControl::kBannerAlternatorKey, true));
    startRound();
    // The choice between the rate and the share button may differ from round to round, so twelve
    // rounds are played; in each, exactly one of the two must be up.
    for (int round = 0; round < 12; ++round) {
        dieWith(0, 0);
        EXPECT_EQ(bannersShown(), 1);
        EXPECT_TRUE(active(panel->signupForMailingListBanner));
        EXPECT_NE(active(panel->rateUsButton), active(panel->shareButton));
        panel->BackToMainMenu();
        runFrames(2);
        startRound();
    }
}

TEST_F(GameOverTest, TheMailingListOpensOnlyWebAddresses) {
    const std::pair<const char*, bool> cases[] = {{"https://www.fernlot.example/list", true},
                                                  {"HTTP://example.org", true},
                                                  {"file:///etc/passwd", false},
                                                  {"javascript:alert(1)", false},
                                                  {"-o evil", false},
                                                  {"", false},
                                                  {"https://", false}};
    for (const auto& [url, ok] : cases) EXPECT_EQ(GameOverPanel::isWebAddress(url), ok) << url;
}

TEST_F(GameOverTest, ShareCountsBelowOneReadAsOneText) {
    const std::string first = "My best score is 0. Beat that!";
    // Zero and a negative count would leave no text to pick from; both must behave as a count of
    // one. Five calls per value cover a random pick.
    for (const char* count : {"0", "-3"}) {
        EnvironmentController::addEnvironmentValueForKey(count, "numPostGameShareMessages");
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(shareText("fallowmere_social_message_postgame_", "numPostGameShareMessages"),
                      first)
                << count;
    }
}

TEST_F(GameOverTest, ACompletedChallengeReturnsToTheChallengeList) {
    challenge({{"defeat asteroid number", "1"}});
    startRound();
    rock("RockSmall", {0.0f, 3.0f})->Die(true);
    // The end of a challenge skips the game over panel, so after half a second the list must be up
    // and the panel must not have shown.
    runFrames(30);
    EXPECT_TRUE(MenuController::panelIsShowing("ChallengesPanel"));
    EXPECT_FALSE(MenuController::panelIsShowing("GameOverPanel"));
}

// ---- The HUD and the coin counter ----

TEST_F(RoundTest, TheHudCountsScoreLevelAndTheChallengesTarget) {
    // Looked up with inactive objects included, as the HUD is still hidden before the round.
    HUD* hud = engine::findObjectOfType<HUD>(true);
    ASSERT_NE(hud, nullptr);
    challenge({{"defeat asteroid number", "3"}});
    startRound();
    EXPECT_EQ(hud->levelText->text(), "1");
    EXPECT_EQ(hud->playerScoreText->text(), "0");
    // The counter shows the kills left, not the kills made: 3 at the start and 2 after the first.
    // The score rises by the medium rock's worth of 2 in the same frame.
    EXPECT_TRUE(hud->challengeCounter->activeSelf());
    EXPECT_EQ(hud->challengeScoreText->text(), "3");
    rock("RockMedium", {0.0f, 3.0f})->Die(true);
    runFrames(1);
    EXPECT_EQ(hud->challengeScoreText->text(), "2");
    EXPECT_EQ(hud->playerScoreText->text(), "2");
    challenge({{"finish after levels", "2"}});
    startRound();
    // A challenge that counts levels has no counter. This also checks that the one from the
    // previous round is taken down again.
    EXPECT_FALSE(hud->challengeCounter->activeSelf());
    // Pausing twice comes back to play with the pause panel gone.
    hud->Pause();
    runFrames(20);
    EXPECT_TRUE(MenuController::panelIsShowing("PausePanel"));
    hud->Pause();
    runFrames(20);
    EXPECT_FALSE(SkerrowinControl::paused());
    EXPECT_FALSE(MenuController::panelIsShowing("PausePanel"));
}

TEST_F(RoundTest, TheCoinCounterPopsAndFollowsPurchases) {
    CoinCount* counter = CoinCount::instance();
    NotificationServer::instance().postNotification("coinsDidChange", engine::Value(100));
    // The text changes at once with the notification; the pop is an effect on top of it.
    EXPECT_EQ(counter->coinsText->text(), "100");
    runFrames(6);  // 0.1 s into the pop
    EXPECT_GT(counter->coinsText->transform()->localScale().x, 1.05f);
    // Six plus thirty frames are 0.6 s, by when the pop is over and the scale must be back at
    // exactly 1.
    runFrames(30);
    EXPECT_FLOAT_EQ(counter->coinsText->transform()->localScale().x, 1.0f);
    NotificationServer::instance().postNotification("BoughtACollectible", engine::Value(30));
    // The payload is the price, so 30 is taken off the 100 shown.
    EXPECT_EQ(counter->coinsText->text(), "70");
}

// ---- Music ----

class MusicTest : public testsupport::SkerrowinFixture {};

TEST_F(MusicTest, StemsFollowASequenceThatNeverRepeatsAStem) {
    SkerrowinSound* sound = SkerrowinSound::instance();
    ASSERT_NE(sound, nullptr);
    // Generation runs 100 rounds with at least one entry each, which makes 100 the lower bound.
    ASSERT_GE(sound->sourceSequence.size(), 100u);
    for (std::size_t i = 1; i < sound->sourceSequence.size(); ++i)
        EXPECT_NE(sound->sourceSequence[i], sound->sourceSequence[i - 1]) << i;
    // Each level cross-fades to the next entry.
    const int first = sound->currSource;
    NotificationServer::instance().postNotification("nextLevel", engine::Value(2));
    EXPECT_EQ(sound->currIndex, 1);
    EXPECT_EQ(sound->currSource, sound->sourceSequence[1]);
    // 130 frames are 2.17 s, just over the 2 seconds of a stem fade, so both volumes have reached
    // their ends.
    runFrames(130);
    EXPECT_NEAR(sound->musicSources[static_cast<std::size_t>(sound->currSource)]->volume(), 1.0f,
                1e-3f);
    EXPECT_NEAR(sound->musicSources[static_cast<std::size_t>(first)]->volume(), 0.0f, 1e-3f);
    // Two stems alternate; one plays alone, with a warning.
    sound->musicSources.resize(2);
    sound->GenerateSequence();
    for (std::size_t i = 0; i < sound->sourceSequence.size(); ++i)
        EXPECT_EQ(sound->sourceSequence[i], sound->sourceSequence[0] ^ static_cast<int>(i % 2));
    sound->musicSources.resize(1);
    sound->GenerateSequence();
    EXPECT_EQ(sound->sourceSequence, std::vector<int>{0});
    sound->musicSources.clear();
    sound->GenerateSequence();
    EXPECT_TRUE(sound->sourceSequence.empty());
    EXPECT_TRUE(logged("music stem(s)"));
    NotificationServer::instance().postNotification("nextLevel", engine::Value(3));  // no crash
}

TEST_F(MusicTest, TheMusicSwitchFadesTheMusicLevelOverASecond) {
    SkerrowinSound* sound = SkerrowinSound::instance();
    // With an offset of 0 the mixer parameter equals the faded level itself, so it can be compared
    // directly.
    sound->musicOnDB = 0.0f;
    sound->mixer->setFloat(SkerrowinSound::kMusicParameter, 0.0f);
    sound->FadeMusicToLevel(0.0f);
    // 70 frames are 1.17 s, a little over the 1 second of the music fade.
    runFrames(70);
    float level = 0.0f;
    ASSERT_TRUE(sound->mixer->getFloat(SkerrowinSound::kMusicParameter, level));
    // Silence ends on the -80 dB floor; the comparison leaves 1 dB of room.
    EXPECT_LE(level, -79.0f);
    sound->FadeMusicToLevel(1.0f);
    runFrames(70);
    ASSERT_TRUE(sound->mixer->getFloat(SkerrowinSound::kMusicParameter, level));
    EXPECT_NEAR(level, 0.0f, 0.1f);
    EXPECT_FLOAT_EQ(SkerrowinSound::DecibelsToLinear(-80.0f), 0.0f);
    EXPECT_FLOAT_EQ(SkerrowinSound::LinearToDecibels(0.0f), -80.0f);
    // Converting there and back must return the start value, away from the floor where both
    // directions are special cases.
    EXPECT_NEAR(SkerrowinSound::DecibelsToLinear(SkerrowinSound::LinearToDecibels(0.5f)), 0.5f,
                1e-5f);
}

}  // namespace
}  // namespace Skerrowin

// ---- The field drawn in a window ----

namespace Skerrowin {
namespace {

using engine::Vector2;
using engine::Vector3;

using SkerrowinWindowTest = ::testsupport::WindowFixture<testsupport::SkerrowinFixture>;

TEST_F(SkerrowinWindowTest, ARoundInPlayShowsTheRocksInTheLevelColourTheShipAndTheField) {
    startRound();
    shield->DeactivateShield();
    // More than a full charge, so the shield cannot rise again and cover the ship in the picture.
    shield->minChargeToUse = 2.0f;  // the shield stays down over the ship
    runFrames(5);                   // the field is fitted to the window
    Asteroid* a = rock("RockLarge", {-2.0f, 3.0f});
    Asteroid* b = rock("RockGiant", {2.0f, -1.0f});
    // The canvases would be drawn over the field, and the samples below are meant to come from the
    // rocks, the ship and the sky.
    for (engine::Canvas* c : engine::findObjectsOfType<engine::Canvas>())
        c->gameObject()->setActive(false);
    engine::Camera* camera = engine::Camera::main();
    ASSERT_NE(camera, nullptr);
    const std::vector<std::uint8_t> rgba = cameraPicture(*camera, 3);
    ASSERT_FALSE(rgba.empty());
    // Compares red, green and blue one by one and leaves alpha out; the tolerance is in steps of 0
    // to 255.
    const auto near = [](engine::Color32 p, const engine::Color& expected, int tolerance) {
        const engine::Color32 c(expected);
        return std::abs(p.r - c.r) <= tolerance && std::abs(p.g - c.g) <= tolerance &&
               std::abs(p.b - c.b) <= tolerance;
    };
    // The rim of each rock's picture is white under the level tint.
    const engine::Color level = SkerrowinControl::currColor();
    for (const Asteroid* r : {a, b}) {
        const Vector3 centre = r->transform()->position();
        for (float side : {-1.0f, 1.0f}) {
            // Samples at 0.73 of the radius to the left and right of the centre, where the rim of
            // the picture lies. White multiplied by the tint gives the level colour itself, so the
            // pixel can be compared with it.
            const Vector3 rim = centre + Vector3(side * r->radius * 0.73f, 0.0f, 0.0f);
            const engine::Color32 p = pixelAt(rgba, *camera, rim);
            EXPECT_TRUE(near(p, level, 12))
                << r->name() << " " << int(p.r) << "," << int(p.g) << "," << int(p.b);
        }
    }
    // The ship's picture, and the dark sky beyond the field's corner.
    const engine::Color32 hull =
        pixelAt(rgba, *camera, ship->transform()->position() + Vector3(0.0f, 0.1f, 0.0f));
    EXPECT_GT(hull.b, 200) << int(hull.r) << "," << int(hull.g) << "," << int(hull.b);
    const Vector2 half = field->halfSize();
    // 0.3 units past the corner on both axes, outside the field but still in view, where just the
    // camera's background is drawn.
    const engine::Color32 sky = pixelAt(rgba, *camera, Vector3(half.x + 0.3f, half.y + 0.3f, 0.0f));
    EXPECT_TRUE(near(sky, Tuning::kBackground, 6))
        << int(sky.r) << "," << int(sky.g) << "," << int(sky.b);
    // For looking at the result by eye: the picture is written when the variable names a file, and
    // the test's outcome does not depend on it.
    if (const char* keep = std::getenv("SKERROWIN_KEEP_SHOT"))
        engine::Png::writeAtomically(keep, kWidth, kHeight, rgba);
}

}  // namespace
}  // namespace Skerrowin

// ---- The main menu and the game over panel drawn in a window ----

namespace Skerrowin {
namespace {

// Judges the panels by how much of the picture has a given colour, not by single pixels, so small
// changes of layout do not break the tests.
class SkerrowinWindowPanelsTest
    : public ::testsupport::WindowFixture<testsupport::SkerrowinFixture> {
  protected:
    // Runs half a second first, so the panel's opening has time to finish, and then reads the
    // window's pixels as four bytes each. The expected size is checked by the callers.
    std::vector<std::uint8_t> frame() {
        runFrames(30);
        std::vector<std::uint8_t> rgba;
        int w = 0, h = 0;
        EXPECT_TRUE(system_->readFramePixels(rgba, w, h));
        return rgba;
    }
    // The share of sampled pixels near the colour.
    static float share(const std::vector<std::uint8_t>& rgba, const engine::Color& colour) {
        const engine::Color32 c(colour);
        int near = 0, total = 0;
        // Looks at one pixel in seven; i + 3 stays inside the buffer, as four bytes belong to a
        // pixel. An empty picture gives a share of 0 instead of a division by zero.
        for (std::size_t i = 0; i + 3 < rgba.size(); i += 4 * 7) {
            ++total;
            near += std::abs(rgba[i] - c.r) <= 8 && std::abs(rgba[i + 1] - c.g) <= 8 &&
                            std::abs(rgba[i + 2] - c.b) <= 8
                        ? 1
                        : 0;
        }
        return total > 0 ? static_cast<float>(near) / static_cast<float>(total) : 0.0f;
    }
    // The share of nearly white pixels, with the three channels above 200. Samples one pixel in
    // three, finer than share(), because text covers little of the picture.
    static float bright(const std::vector<std::uint8_t>& rgba) {
        int n = 0, total = 0;
        for (std::size_t i = 0; i + 3 < rgba.size(); i += 4 * 3) {
            ++total;
            n += rgba[i] > 200 && rgba[i + 1] > 200 && rgba[i + 2] > 200 ? 1 : 0;
        }
        return total > 0 ? static_cast<float>(n) / static_cast<float>(total) : 0.0f;
    }
};

TEST_F(SkerrowinWindowPanelsTest, TheMainMenuAndTheGameOverPanelAreDrawn) {
    ASSERT_TRUE(MenuController::panelIsShowing("MainMenu"));
    const std::vector<std::uint8_t> menu = frame();
    ASSERT_EQ(menu.size(), static_cast<std::size_t>(kWidth * kHeight * 4));
    const engine::Color button(0.96f, 0.58f, 0.16f, 1.0f);
    // The limits are lower bounds well above zero: they fail when the buttons are missing, not
    // when they move a little.
    EXPECT_GT(share(menu, button), 0.08f);  // Play and the six smaller buttons
    EXPECT_GT(bright(menu), 0.001f);        // the best score and the title
    if (const char* keep = std::getenv("SKERROWIN_KEEP_SHOT"))
        engine::Png::writeAtomically(std::string(keep) + "_menu.png", kWidth, kHeight, menu);

    startRound();
    SkerrowinControl::setPlayerScore(12);
    ship->Die();
    runFrames(60);
    ASSERT_TRUE(MenuController::panelIsShowing("GameOverPanel"));
    const std::vector<std::uint8_t> over = frame();
    if (const char* keep = std::getenv("SKERROWIN_KEEP_SHOT"))
        engine::Png::writeAtomically(std::string(keep) + "_gameover.png", kWidth, kHeight, over);
    // One offer strip (the sign-up here), the rate or share button, the leaderboard and the
    // menu button.
    EXPECT_GT(share(over, engine::Color(0.16f, 0.30f, 0.52f, 1.0f)), 0.03f);
    EXPECT_GT(share(over, button), 0.05f);
    // The game over panel has fewer buttons than the menu. This would fail if the menu were still
    // drawn behind it or the panel had not replaced it.
    EXPECT_LT(share(over, button), share(menu, button));
}

TEST_F(SkerrowinWindowPanelsTest, TheMenuButtonsStandInEvenRowsWithoutGapsForHiddenOnes) {
    // No cross-promotion feed here: its button is hidden; the challenges button shows.
    ASSERT_TRUE(MenuController::panelIsShowing("MainMenu"));
    const std::vector<std::uint8_t> menu = frame();
    ASSERT_EQ(menu.size(), static_cast<std::size_t>(kWidth * kHeight * 4));
    const engine::Color32 c(engine::Color(0.96f, 0.58f, 0.16f, 1.0f));
    // Works on the byte offset of pixel (x, y) in rows of kWidth, with a tolerance of 8 per
    // channel for blending.
    const auto isButton = [&](int x, int y) {
        const std::size_t i = (static_cast<std::size_t>(y) * kWidth + x) * 4;
        return std::abs(menu[i] - c.r) <= 8 && std::abs(menu[i + 1] - c.g) <= 8 &&
               std::abs(menu[i + 2] - c.b) <= 8;
    };
    // Every pixel row through buttons is symmetric about the middle: no button stands
    // alone at one side, and a row never shows one of two buttons.
    int rows = 0;
    // Covers two thirds of the picture's rows, starting from row 0 of the buffer, which is the
    // bottom of the window.
    for (int y = 0; y < kHeight * 2 / 3; ++y) {
        int left = -1, right = -1;
        for (int x = 0; x < kWidth; ++x) {
            if (!isButton(x, y)) continue;
            if (left < 0) left = x;
            right = x;
        }
        if (left < 0) continue;
        ++rows;
        // For a symmetric row the first and last button pixels mirror each other: in a row 270
        // wide, 35 on the left pairs with 234 on the right, and 35 + 234 = 269. A lone button on
        // one side breaks the sum.
        EXPECT_NEAR(left + right, kWidth - 1, 4) << "row " << y << ": " << left << ".." << right;
    }
    // Guards against a picture without buttons, for which the loop would have checked nothing.
    EXPECT_GT(rows, 40);
    // The five small buttons: two rows of two and the last one in the middle.
    auto* main = engine::findObjectOfType<MainMenu>();
    ASSERT_NE(main, nullptr);
    // The first row is at y = 20 and each further one 170 lower: 20, -150, -320. Pairs stand at x
    // = -250 and 250, and an odd last button goes to x = 0.
    const std::vector<Vector2> at = MainMenu::buttonPositions(5, 20.0f, 170.0f, 250.0f);
    const std::vector<Vector2> expected = {
        {-250.0f, 20.0f}, {250.0f, 20.0f}, {-250.0f, -150.0f}, {250.0f, -150.0f}, {0.0f, -320.0f}};
    ASSERT_EQ(at.size(), expected.size());
    for (std::size_t i = 0; i < at.size(); ++i) EXPECT_EQ(at[i], expected[i]) << i;
    if (const char* keep = std::getenv("SKERROWIN_KEEP_SHOT"))
        engine::Png::writeAtomically(std::string(keep) + "_menu_rows.png", kWidth, kHeight, menu);
}

TEST_F(SkerrowinWindowPanelsTest, TheHudShowsTheShieldButtonAtTheBottomRight) {
    startRound();
    ASSERT_TRUE(MenuController::panelIsShowing("HUDPanel"));
    const std::vector<std::uint8_t> hud = frame();
    ASSERT_EQ(hud.size(), static_cast<std::size_t>(kWidth * kHeight * 4));
    // The button's disc, bluish, around its centre 40 + 95 reference pixels in from the
    // bottom-right corner (a quarter of that in this window; rows run bottom-up), and
    // nothing like it at the mirrored place on the left.
    const auto bluish = [&](int cx, int cy) {
        int n = 0;
        for (int y = cy - 10; y < cy + 10; ++y) {
            for (int x = cx - 10; x < cx + 10; ++x) {
                const std::size_t i = (static_cast<std::size_t>(y) * kWidth + x) * 4;
                n += hud[i + 2] > 90 && hud[i + 2] > hud[i] + 40 ? 1 : 0;
            }
        }
        return n;
    };
    // In a window 270 wide this is 135 * 270 / 1080 = 33 after the integer division, so the square
    // starts at 23 and stays inside the picture.
    const int in = (40 + 95) * kWidth / 1080;
    // More than half of the 400 pixels must belong to the disc. The mirrored spot on the left,
    // with fewer than 20, shows that the colour comes from the button and not from the background.
    EXPECT_GT(bluish(kWidth - in, in), 200);
    EXPECT_LT(bluish(in, in), 20);
    if (const char* keep = std::getenv("SKERROWIN_KEEP_SHOT"))
        engine::Png::writeAtomically(std::string(keep) + "_hud.png", kWidth, kHeight, hud);
}

}  // namespace
}  // namespace Skerrowin
