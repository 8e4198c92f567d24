// The flipper-table game's round driver, tables, puck, tap input, flippers, board
// elements, panels and displays, on the game scene built into the test scene at a fixed
// step.

#include "games/drumhollow/drumhollow.h"

#include <gtest/gtest.h>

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
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/input/input.h"
#include "engine/physics2d/collider2d.h"
#include "engine/physics2d/rigidbody2d.h"
#include "engine/render/png.h"
#include "engine/render/screen.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "framework/core/boot/frame_log_recorder.h"
#include "framework/core/commands/command_dispatch.h"
#include "framework/core/config/environment_controller.h"
#include "framework/core/events/notification_server.h"
#include "framework/core/log/zdebug.h"
#include "framework/core/network/cloud_time.h"
#include "framework/core/network/internet_reachability.h"
#include "framework/core/state/game_state_controller.h"
#include "framework/core/state/per_game_storage.h"
#include "framework/presentation/animation/animation_helper.h"
#include "framework/presentation/menu/menu_controller.h"
#include "framework/presentation/menu/panel_helper.h"
#include "framework/presentation/menu/sub_menu_controller.h"
#include "framework/presentation/options/options_panel.h"
#include "framework/presentation/pool/object_factory.h"
#include "games/drumhollow/board_elements.h"
#include "games/drumhollow/displays.h"
#include "games/drumhollow/drumhollow_control.h"
#include "games/drumhollow/drumhollow_panels.h"
#include "games/drumhollow/playtime_overseer.h"
#include "games/drumhollow/puck.h"
#include "games/drumhollow/table_controller.h"
#include "games/drumhollow/tap_input.h"
#include "shell/challenges/challenge_manager.h"
#include "shell/collection/collection_controller.h"
#include "shell/moregames/more_games_controller.h"
#include "testing/framework/framework_fixture.h"
#include "testing/window_fixture.h"

namespace Drumhollow {
namespace {

using engine::GameObject;
using engine::Vector2;
using engine::Vector3;

// Fixture shared by the tests below. Set-up builds the scene, boots the tables and writes chosen
// notifications into `posted`. A test then calls begin(), starts a table with playTable() or
// startChallenge(), and acts through tap(), drain() or direct calls to trigger and collision
// handlers. Results are read from the driver, the panels, `posted` and the log. `puck` is valid
// only once a table has started, so helpers that use it must come after that.
class DrumhollowTest : public FrameworkFixture {
  protected:
    void SetUp() override {
        FrameworkFixture::SetUp();
        engine::Screen::setSize(540, 960);
        ZDebug::SetLogLevel(ZDebug::LogLevel::All);
        // The recorder is made before the scene, so messages from the boot are caught too.
        // logged() therefore searches everything since this point, not just the latest step of a
        // test.
        log = std::make_unique<FrameLogRecorder>();
        auto* state = createObject("GameState")->addComponent<GameStateController>();
        state->bootstrap([] {});
        createObject("ObjectFactory")->addComponent<ObjectFactory>()->bootstrap([] {});
        createObject("AnimationHelper")->addComponent<AnimationHelper>();
        createObject("CloudTime")->addComponent<CloudTime>();
        GameObject* menu = createObject("MenuCanvas");
        menu->addComponent<engine::RectTransform>();
        menu->addComponent<engine::Canvas>();
        auto* menuController = menu->addComponent<MenuController>();
        menuController->panelHelper = menu->addComponent<PanelHelper>();
        runFrames(1);
        buildScene(scene());
        runFrames(2);
        // What the scene boot does: the panels are registered with the menu, the tables
        // and the collection boot.
        engine::findObjectOfType<SubMenuController>()->bootstrap([] {});
        // The singletons are looked up only now because the scene that holds them has just been
        // built. A failed assertion below leaves SetUp at once, before the tables boot and the
        // observer is registered.
        tables = TableController::instance();
        driver = PlaytimeOverseer::instance();
        input = engine::findObjectOfType<TapInput>(true);
        ASSERT_NE(tables, nullptr);
        ASSERT_NE(driver, nullptr);
        ASSERT_NE(input, nullptr);
        tables->bootstrap();
        // The two unlock lines give the collection the ids 1 and 2. The puck skin test relies on
        // this: it expects index 2 to change the puck and index 3 to be refused.
        if (auto* collection = engine::findObjectOfType<CollectionController>()) {
            collection->bootstrap();
            configure("unlockCollectible\taction\t1\t10\tcoins\tone");
            configure("unlockCollectible\taction\t2\t2\tchallenges\ttwo");
        }
        observer = createObject("Observer");
        // Only these names reach `posted`. Some tests compare the whole vector with an exact list,
        // so a name added here can break them even when the game behaves the same.
        for (const char* name : {"ScoreUpdated", "MultiplierUpdated", "PlayerStartedTap",
                                 "PlayerEndedTap", "TapsAllowedChanged", "BounceRegistered",
                                 "StopChallenge", "PlaySoundKeyNotification", "FellInHole"}) {
            NotificationServer::instance().addObserver(
                observer, name, [this, name](const engine::Value& v) {
                    // An integer or string payload is appended after one space, giving lines such
                    // as "ScoreUpdated 200". Any other kind of payload leaves the bare name, so a
                    // test cannot see its value.
                    std::string line = name;
                    if (v.kind() == engine::Value::Kind::Int)
                        line += " " + std::to_string(v.as<int>());
                    if (v.kind() == engine::Value::Kind::String) line += " " + v.as<std::string>();
                    posted.push_back(line);
                });
        }
    }
    void TearDown() override {
        // Clean-up runs in reverse: the recorder and the screen size set up here go first, then
        // the base fixture takes down what they were built on.
        log.reset();
        engine::Screen::reset();
        FrameworkFixture::TearDown();
    }

    void configure(const std::string& line) { CommandDispatch::execute(line); }
    // Writes the stored completion mark directly instead of playing through the hint. Without it
    // StartGame() takes the first-launch path, which looks for "Table 3" before the chosen skin's
    // table.
    void passTutorial() {
        engine::Preferences::setString(EnvironmentController::gamePrefix() + "_FTUEComplete",
                                       "yes");
    }
    // Sets the stored id that GenerateLevelIndex() matches against each table's
    // linkedCollectibleId. It changes no table that is already running.
    void chooseSkin(int id) {
        GameStateController::setPlayerIntForKey(
            EnvironmentController::gamePrefix() + "_previouscollectible", id);
    }
    void begin() { engine::findObjectOfType<DrumhollowControl>()->playtimeShouldBegin(); }
    // Starts the named table and lets its parts appear.
    void playTable(const char* name) {
        // The index comes from the table's name, so the chosen skin plays no part here. Tests
        // about the choice by skin call StartGame() without an index instead.
        driver->StartGame(tables->templateIndex(name));
        runFrames(60);
        // Read again after every start, because the puck comes from a shared pool and the previous
        // one may have been returned.
        puck = driver->Puck.get();
    }
    // Press and release happen with no frame between them, so the flippers get no time to move.
    // Tests that need a raised flipper hold a key or call press() alone.
    void tap() {
        input->press();
        input->release();
    }
    // Needs `puck` to be set; before the first playTable() or startChallenge() it is null.
    engine::Collider2D* puckCollider() { return puck->getComponent<engine::Collider2D>(); }
    // Searches the running table only, switched-off objects included, which is how hidden coins
    // and spent markers can be found. The pointers belong to that table and must not be kept once
    // another one starts. A table must be running.
    template <typename T>
    std::vector<T*> onTable() {
        return driver->currentLevel->getComponentsInChildren<T>(true);
    }
    // Calls the finish trigger's handler with the puck's collider, so a run can end without
    // waiting for the puck to fall there.
    void drain() {
        engine::findObjectOfType<LevelFinishTrigger>()->onTriggerEnter2D(puckCollider());
    }
    // Compares whole lines, payload included: "MultiplierUpdated 4" does not count
    // "MultiplierUpdated 3". Counting starts from the last posted.clear(), or from set-up when
    // there was none.
    int count(const std::string& line) const {
        int n = 0;
        for (const std::string& p : posted) n += p == line ? 1 : 0;
        return n;
    }
    bool logged(const char* fragment) const { return log->indexOf(fragment) >= 0; }
    // The pucks handed out by the shared pool and not returned.
    std::size_t pucksOut() {
        // Gives 0 when there is no factory or pool, or when no puck was ever handed out, as well
        // as when each one is back. Tests that expect 0 at the end therefore gain from seeing 1
        // earlier.
        ObjectFactory* factory = ObjectFactory::instance();
        if (factory == nullptr || !factory->objectPool) return 0;
        auto found = factory->objectPool->activeItems.find("puck");
        if (found == factory->objectPool->activeItems.end()) return 0;
        std::size_t n = 0;
        // Entries whose object no longer exists test false and are left out, so a destroyed puck
        // does not count as one still out.
        for (const auto& ref : found->second) n += ref ? 1 : 0;
        return n;
    }
    // A challenge started as the shell's description panel starts it.
    void startChallenge(std::vector<std::pair<std::string, std::string>> conditions,
                        std::vector<std::string> levelNames = {"Table 3"}) {
        // The counter is raised before use, giving "challenge 1", "challenge 2" and so on, so each
        // challenge in a looping test has its own name.
        auto challenge =
            std::make_shared<Challenge>("challenge " + std::to_string(++started),
                                        std::move(conditions), std::move(levelNames), "key");
        // The challenge must be active before the notifications go out, since they carry no
        // reference to it. The forced reset comes before the round starts, so the old board is
        // cleared first and not the new one.
        ChallengeManager::instance()->setActiveChallenge(challenge);
        NotificationServer& bus = NotificationServer::instance();
        bus.postNotification("StartChallenge");
        bus.postNotification("ForceInstantBoardReset", engine::Value(true));
        bus.postNotification("StartChallengeRound");
        // Keeps a share of the challenge so that completed() can still be asked after the run has
        // ended and ChallengeMode is off.
        active = challenge;
        runFrames(60);
        puck = driver->Puck.get();
    }

    std::unique_ptr<FrameLogRecorder> log;
    // The raw pointers from here on belong to the scene or to the pool; the fixture never deletes
    // them.
    TableController* tables = nullptr;
    PlaytimeOverseer* driver = nullptr;
    TapInput* input = nullptr;
    // Set by playTable() and startChallenge(). A test that calls driver->StartGame() itself must
    // fetch it from the driver, as the first-launch test does.
    Puck* puck = nullptr;
    GameObject* observer = nullptr;
    std::vector<std::string> posted;
    std::shared_ptr<Challenge> active;
    int started = 0;
};

// ---- tables: choice, configuration, build ----

TEST_F(DrumhollowTest, AFirstLaunchPlaysTable3UnderTheHintThatClosesTwoSecondsAfterATap) {
    // No passTutorial() here, so the stored completion mark is missing and StartGame() without an
    // index takes the first-launch path.
    begin();
    runFrames(10);
    driver->StartGame();
    runFrames(30);
    puck = driver->Puck.get();
    ASSERT_NE(puck, nullptr);
    EXPECT_EQ(driver->levelName(), "Table 3");
    EXPECT_TRUE(MenuController::panelIsShowing("FTUEOverlay"));
    EXPECT_TRUE(MenuController::panelIsShowing("GameView"));
    // The puck hangs at the table's start until the first tap.
    runFrames(60);
    // Ninety frames have passed since the start, so even weak gravity would have moved the puck
    // far beyond this tolerance.
    EXPECT_NEAR(puck->transform()->localPosition().y, driver->lvInf->puckStartingPosition.y, 1e-4f);
    EXPECT_FALSE(driver->gameInProgress);
    tap();
    EXPECT_TRUE(driver->gameInProgress);
    EXPECT_FLOAT_EQ(puck->MyPhysicsBody->gravityScale(), 1.0f);
    // At 60 frames a second, 110 frames are about 1.83 s and the hint must still be open. The 20
    // frames further down bring it to about 2.17 s, past the two-second mark. Completion is
    // recorded only when the hint closes, not at the tap.
    runFrames(110);
    EXPECT_TRUE(MenuController::panelIsShowing("FTUEOverlay"));
    EXPECT_FALSE(driver->playerHasCompletedFTUE());
    runFrames(20);
    EXPECT_FALSE(MenuController::panelIsShowing("FTUEOverlay"));
    EXPECT_TRUE(driver->playerHasCompletedFTUE());
}

TEST_F(DrumhollowTest, TheTableFollowsTheChosenSkinAndASkinWithoutATableStartsNothing) {
    passTutorial();
    begin();
    runFrames(10);
    struct Case {
        int skin;
        int table;
    };
    // Each case pairs a skin id with the expected template index. Skin 7 is linked to no table,
    // and -1 stands for "none".
    for (const Case c : {Case{0, 0}, Case{1, 1}, Case{2, 2}, Case{7, -1}}) {
        chooseSkin(c.skin);
        EXPECT_EQ(tables->GenerateLevelIndex(), c.table) << c.skin;
    }
    // Two tables of one skin: the first in catalogue order.
    tables->levelTemplates[2]->getComponent<LevelInfo>()->linkedCollectibleId = 1;
    // Templates 1 and 2 are now both linked to skin 1. The search stops at the first match, so the
    // answer stays 1.
    chooseSkin(1);
    EXPECT_EQ(tables->GenerateLevelIndex(), 1);

    // No table for the skin: the driver refuses the index and nothing starts; a tap then
    // touches nothing.
    chooseSkin(7);
    // The -1 from GenerateLevelIndex() is passed on and refused by the driver. No table or puck is
    // made, which is why the tap below must cope with a missing puck.
    driver->StartGame();
    EXPECT_TRUE(logged("[PlaytimeOverseer] Tried to play invalid level index: -1"));
    EXPECT_EQ(driver->Puck.get(), nullptr);
    EXPECT_FALSE(driver->currentLevel);
    tap();
    EXPECT_FALSE(driver->gameInProgress);
    EXPECT_FALSE(MenuController::panelIsShowing("FTUEOverlay"));
}

// The tutorial is not passed, so this is the first-launch path with both of its choices taken
// away: the table is renamed and the skin has none. The hint must not open over an empty screen.
TEST_F(DrumhollowTest, AFailedFirstTableShowsNoHintAndTapsWithoutATableDoNothing) {
    begin();
    runFrames(10);
    // No "Table 3": the first-time table falls back to the skin's table, and there is none.
    tables->levelTemplates[2]->setName("Table Three");
    chooseSkin(7);
    // A tap before any StartGame() call, when the driver has never had a puck. The second tap
    // comes after a start that failed.
    tap();
    driver->StartGame();
    runFrames(10);
    EXPECT_FALSE(MenuController::panelIsShowing("FTUEOverlay"));
    EXPECT_FALSE(driver->puckInPlay());
    tap();
    EXPECT_FALSE(driver->gameInProgress);
}

// The cases share one LevelInfo and run in order. The first sets 7, and the second sets 6 through
// a differently cased name. Each line after that must be refused and leave the 6 in place, so
// reordering the cases changes what they prove.
TEST_F(DrumhollowTest, TableConfigSetsACapAboveZeroOnANamedTable) {
    struct Case {
        const char* line;
        int cap;
    };
    const Case cases[] = {{"tableConfig\tTable 2\t7", 7},   {"tableConfig\tTABLE 2\t6", 6},
                          {"tableConfig\tTable 2\t0", 6},   {"tableConfig\tTable 2\t-3", 6},
                          {"tableConfig\tTable 2\t2.5", 6}, {"tableConfig\tTable 2\tmany", 6},
                          {"tableConfig\tTable 2", 6},      {"tableConfig\tNo Such Table\t9", 6}};
    auto* info = tables->levelTemplates[1]->getComponent<LevelInfo>();
    for (const Case& c : cases) {
        configure(c.line);
        EXPECT_EQ(info->multiplierCap, c.cap) << c.line;
    }
    // Looks for the message anywhere in the log, so it shows that at least one malformed line was
    // reported, not which one.
    EXPECT_TRUE(logged("[TableController] tableConfig needs a table name and a whole number"));
}

// A table built in the test: a teleporter group away from the origin with its ends in
// swapped order, a hole group, an inactive group, a moving wall, coins and near-coins.
TEST_F(DrumhollowTest, ATableIsBuiltFromItsMarkersAndGroups) {
    passTutorial();
    begin();
    runFrames(10);
    // The name begins with "pickup_coin" but is a different prop. It checks that coin spots are
    // recognised by the full name: a prefix match would count three spots below instead of two.
    GameObject* near = GameObject::createTemplate("pickup_coin_big");
    near->addComponent<LevelProp>();
    ObjectFactory::instance()->templateMap["pickup_coin_big"] = near;

    GameObject* t = GameObject::createTemplate("Test Table");
    auto* info = t->addComponent<LevelInfo>();
    info->multiplierCap = 2;
    info->linkedCollectibleId = 0;
    // Puts a child at a position local to its parent. With a prop name it also gets a
    // LevelPropProxy and becomes a marker; without one it is a plain object used as a group, an
    // exit point or a wall piece.
    auto place = [](GameObject* parent, const char* name, Vector2 at, const char* prop = nullptr) {
        GameObject* o = GameObject::create(name, parent->transform());
        o->transform()->setLocalPosition(Vector3(at.x, at.y, 0.0f));
        if (prop != nullptr) o->addComponent<LevelPropProxy>()->poolableObjectName = prop;
        return o;
    };
    place(t, "Start", {1.0f, 5.0f}, "puck");
    // The group stands at (2, 1), so its children's local and world positions differ. B at local
    // (1, 0) is (3, 1) in the world and A at (-1, 0) is (1, 1). A build that mixed the two up
    // would fail the position checks.
    GameObject* pair = place(t, "Pair", {2.0f, 1.0f});
    auto* teleporters = pair->addComponent<TeleporterPropParent>();
    // Marker B comes first in the hierarchy: it is end one.
    GameObject* b = place(pair, "B", {1.0f, 0.0f}, "teleporter");
    b->getComponent<LevelPropProxy>()->scoreOnHit = 7;
    GameObject* a = place(pair, "A", {-1.0f, 0.0f}, "teleporter");
    // The fields name A as end one, while B is the earlier child. The checks below expect B to use
    // exit one, so it is the order of the children that decides, not these two fields.
    teleporters->teleporterOne = a;
    teleporters->teleporterTwo = b;
    teleporters->exitDirectionOne = place(pair, "ExitOne", {1.0f, 2.0f});
    teleporters->exitDirectionTwo = place(pair, "ExitTwo", {-3.0f, 0.0f});
    // The group is moved and scaled and the marker inside it is offset by (0.5, 0.5). Each of
    // these would shift the hole differently, so the checks below can tell which one the build
    // uses.
    GameObject* holeGroup = place(t, "HoleGroup", {-2.0f, -1.0f});
    holeGroup->transform()->setLocalScale(Vector3(1.5f, 1.5f, 1.0f));
    auto* holes = holeGroup->addComponent<HolePropParent>();
    GameObject* holeMarker = place(holeGroup, "HoleMarker", {0.5f, 0.5f}, "hole");
    holeMarker->getComponent<LevelPropProxy>()->scoreOnHit = 30;
    holeMarker->getComponent<LevelPropProxy>()->useMultiplier = true;
    holes->hole = holeMarker;
    holes->exitDirection = place(holeGroup, "Exit", {0.0f, 2.0f});
    GameObject* off = place(t, "OffGroup", {0.0f, 0.0f});
    off->addComponent<HolePropParent>();
    GameObject* offMarker = place(off, "OffHole", {0.0f, 0.0f}, "hole");
    // Only the group is switched off; the marker inside keeps its own active flag. A builder that
    // looked at the marker alone would wrongly place a second hole.
    off->setActive(false);
    GameObject* moving = place(t, "Mover", {0.0f, -3.0f}, "wall_mv");
    auto* mover = moving->addComponent<WallMoverParent>();
    mover->moveSpeed = 0.25f;
    mover->leftMostPosition = -2.0f;
    mover->rightMostPosition = 3.0f;
    mover->wall = place(moving, "Piece", {0.0f, 0.0f});
    mover->wall->transform()->setLocalScale(Vector3(2.0f, 0.5f, 1.0f));
    place(t, "Coin1", {-1.0f, 3.0f}, "pickup_coin");
    place(t, "Coin2", {1.0f, 3.0f}, "pickup_coin");
    place(t, "Near", {0.0f, 3.0f}, "pickup_coin_big");
    // A teleporter marker directly under the table, with no TeleporterPropParent to pair it. The
    // count of two teleporters below shows that it is skipped.
    place(t, "Stray", {0.0f, 4.0f}, "teleporter");
    place(t, "Bumper", {3.0f, 3.0f}, "bumper")->getComponent<LevelPropProxy>()->scoreOnHit = 40;
    // The template has to be in the list before playTable(), which finds it there by name.
    tables->levelTemplates.emplace_back(t);
    playTable("Test Table");
    ASSERT_NE(driver->currentLevel.get(), nullptr);
    EXPECT_TRUE(logged("[TableController] Setting up level Test Table"));
    EXPECT_EQ(driver->levelName(), "Test Table");
    EXPECT_FALSE(logged("No coins in this level"));
    EXPECT_EQ(driver->lvInf->puckStartingPosition, Vector3(1.0f, 5.0f, 0.0f));

    // Teleporter ends: the first marker (B) takes exit one; exits in world space.
    const auto ends = onTable<Teleporter>();
    ASSERT_EQ(ends.size(), 2u);
    // The ends stand at x = 3 and x = 1, so x above 2 picks out B's end whatever order the search
    // returns them in.
    Teleporter* one = ends[0]->transform()->position().x > 2.0f ? ends[0] : ends[1];
    Teleporter* two = one == ends[0] ? ends[1] : ends[0];
    EXPECT_EQ(one->transform()->position(), Vector3(3.0f, 1.0f, 0.0f));
    EXPECT_EQ(one->otherTeleporter.get(), two);
    EXPECT_EQ(two->otherTeleporter.get(), one);
    EXPECT_EQ(one->exitPoint, Vector3(0.0f, 2.0f, 0.0f));   // (3, 3) - (3, 1)
    EXPECT_EQ(two->exitPoint, Vector3(-2.0f, 0.0f, 0.0f));  // (-1, 1) - (1, 1)
    // B's marker carried the 7 and A's marker kept its default, so each end takes the score of its
    // own marker, not one shared by the pair.
    EXPECT_EQ(one->score, 7);
    EXPECT_EQ(two->score, 0);

    // The hole stands where its group stands, at the group's scale; only the active group.
    const auto holesBuilt = onTable<HoleTrigger>();
    ASSERT_EQ(holesBuilt.size(), 1u);
    // The marker's own offset is ignored. Scaled by the group it would have put the hole at
    // (-1.25, -0.25).
    EXPECT_EQ(holesBuilt[0]->transform()->position(), Vector3(-2.0f, -1.0f, 0.0f));
    EXPECT_EQ(holesBuilt[0]->transform()->localScale(), Vector3(1.5f, 1.5f, 1.0f));
    // The exit marker's position inside the group is used unscaled. Measured in the world, the 1.5
    // scale would have made it (0, 3). This differs from the teleporters, whose exits are world
    // differences.
    EXPECT_EQ(holesBuilt[0]->exitPoint, Vector3(0.0f, 2.0f, 0.0f));
    auto* holeScore = holesBuilt[0]->getComponent<ScoreOnTrigger>();
    EXPECT_EQ(holeScore->score, 30);
    EXPECT_TRUE(holeScore->useMultiplier);
    EXPECT_TRUE(driver->currentLevel->transform()->find("OffGroup/OffHole") != nullptr);
    // The running table is a copy of the template, so `offMarker` is not the object to check; its
    // copy has to be found by path. It is still active itself, which shows that the build passed
    // over the switched-off group.
    GameObject* offCopy = driver->currentLevel->transform()->find("OffGroup/OffHole")->gameObject();
    EXPECT_TRUE(offCopy->activeSelf());
    (void)offMarker;

    // The moving wall takes its sweep; its piece the marker's scale.
    const auto movers = onTable<WallMover>();
    ASSERT_EQ(movers.size(), 1u);
    EXPECT_FLOAT_EQ(movers[0]->moveSpeed, 0.25f);
    EXPECT_FLOAT_EQ(movers[0]->leftMostPosition, -2.0f);
    EXPECT_FLOAT_EQ(movers[0]->rightMostPosition, 3.0f);
    EXPECT_EQ(movers[0]->wall->transform()->localScale(), Vector3(2.0f, 0.5f, 1.0f));

    // Two coin spots, hidden; the near-coin is an ordinary prop; the stray teleporter
    // marker outside a group places nothing; every marker is switched off.
    EXPECT_EQ(driver->coinLocations.size(), 2u);
    EXPECT_EQ(driver->coinsThisLevel, 2);
    for (const auto& coin : driver->coinLocations) EXPECT_FALSE(coin->activeSelf());
    EXPECT_NE(driver->currentLevel->transform()->find("pickup_coin_big"), nullptr);
    // The marker in the switched-off group is left out because the build never handled it. The
    // others must no longer be active, or they would stand on the table next to the props they
    // placed.
    for (LevelPropProxy* m : onTable<LevelPropProxy>())
        if (m->gameObject() != offCopy) {
            EXPECT_FALSE(m->gameObject()->activeInHierarchy());
        }
    const auto bumpers = onTable<ScoreOnHit>();
    ASSERT_EQ(bumpers.size(), 1u);
    EXPECT_EQ(bumpers[0]->score, 40);
}

TEST_F(DrumhollowTest, ATableWithoutCoinSpotsIsBuiltAndReported) {
    passTutorial();
    begin();
    // This table has no start marker either, yet the puck must still be put into play. The missing
    // coins are reported and do not stop the build.
    GameObject* t = GameObject::createTemplate("Bare Table");
    t->addComponent<LevelInfo>()->multiplierCap = 1;
    tables->levelTemplates.emplace_back(t);
    playTable("Bare Table");
    EXPECT_TRUE(driver->puckInPlay());
    EXPECT_TRUE(
        logged("[TableController] No coins in this level! You should have at least one "
               "coin in every level."));
}

// ---- the run ----

TEST_F(DrumhollowTest, TheDrainShowsScoreTimesMultiplierAndAContinueFoldsIt) {
    passTutorial();
    begin();
    playTable("Table 1");
    tap();
    // Points and multiplier are kept apart during the run: 40 points and a multiplier raised from
    // 1 to 5 show as 40 x 5 = 200 on the panel, while Score itself is still 40 below.
    driver->IncreaseScore(40);
    for (int i = 0; i < 4; ++i) driver->IncrementMultiplier();
    EXPECT_EQ(driver->Multiplier, 5);
    drain();
    auto* failed = engine::findObjectOfType<GameFailedUI>(true);
    ASSERT_NE(failed, nullptr);
    EXPECT_TRUE(MenuController::panelIsShowing("GameFailed"));
    EXPECT_EQ(failed->yourScoreText->text(), "200");
    // The best score is stored at the first drain already, without waiting to see whether the
    // player continues.
    EXPECT_EQ(GameSpecificStorage::instance()->HighScore(), 200);
    // With a continue left the puck is held where it drained.
    EXPECT_TRUE(driver->puckInPlay());
    EXPECT_FLOAT_EQ(puck->MyPhysicsBody->gravityScale(), 0.0f);
    EXPECT_FALSE(driver->gameInProgress);
    EXPECT_EQ(driver->Score, 40);

    posted.clear();
    failed->ContinueAdWasCompleted(1);
    EXPECT_FALSE(driver->ContinueAvailable);
    // The continue turns the product into plain points and sets the multiplier back to 1. Without
    // the second step the 200 would be multiplied again at the next drain.
    EXPECT_EQ(driver->Score, 200);
    EXPECT_EQ(driver->Multiplier, 1);
    // An exact comparison: the score is announced before the multiplier, and nothing else on the
    // recorded list is posted.
    EXPECT_EQ(posted, (std::vector<std::string>{"ScoreUpdated 200", "MultiplierUpdated 1"}));
    EXPECT_TRUE(MenuController::panelIsShowing("GameView"));
    EXPECT_FALSE(MenuController::panelIsShowing("GameFailed"));
    EXPECT_EQ(puck->transform()->localPosition(), driver->lvInf->puckStartingPosition);
    tap();
    EXPECT_FLOAT_EQ(puck->MyPhysicsBody->gravityScale(), 1.0f);

    // The second drain ends the run: the puck goes back, the run's values start again.
    driver->IncreaseScore(10);
    // After the continue the score is 200 + 10 = 210 and the multiplier 2, so the final drain
    // shows 420.
    driver->IncrementMultiplier();
    drain();
    EXPECT_EQ(failed->yourScoreText->text(), "420");
    EXPECT_EQ(GameSpecificStorage::instance()->HighScore(), 420);
    // No continue is left, so this drain resets the run at once. The panel keeps the 420 it was
    // given, although Score is already back at 0.
    EXPECT_FALSE(driver->puckInPlay());
    EXPECT_EQ(pucksOut(), 0u);
    EXPECT_EQ(driver->Score, 0);
    EXPECT_EQ(driver->Multiplier, 1);

    // Play resets the board once and shows the menu; a worse run keeps the best.
    failed->PlayButtonWasPressed();
    // A second press while the first is being handled must not reset the board again.
    failed->PlayButtonWasPressed();
    EXPECT_TRUE(MenuController::panelIsShowing("MainMenu"));
    EXPECT_TRUE(driver->ContinueAvailable);
    EXPECT_TRUE(driver->coinLocations.empty());
    playTable("Table 1");
    tap();
    // A new run of 5 x 1 points, lower than the stored 420, so the best score must stay as it was.
    driver->IncreaseScore(5);
    drain();
    EXPECT_EQ(failed->yourScoreText->text(), "5");
    EXPECT_EQ(GameSpecificStorage::instance()->HighScore(), 420);
}

TEST_F(DrumhollowTest, ScoreAndTeleporterHitsRaiseTheMultiplierToTheTablesCap) {
    passTutorial();
    begin();
    playTable("Table 2");  // cap 4
    tap();
    auto* lane = onTable<ScoreOnTrigger>().front();
    ASSERT_TRUE(lane->useMultiplier);
    // One score a visit: a second entry before leaving counts nothing.
    lane->onTriggerEnter2D(puckCollider());
    lane->onTriggerEnter2D(puckCollider());
    // The first visit adds the lane's plain score. The multiplier does not enter into Score, which
    // is why five visits below give exactly five times the lane's score.
    EXPECT_EQ(driver->Score, lane->score);
    lane->onTriggerExit2D(puckCollider());
    // With the first visit this makes five. The multiplier goes 2, 3, 4 and then stays at the cap
    // of 4.
    for (int i = 0; i < 4; ++i) {
        lane->onTriggerEnter2D(puckCollider());
        lane->onTriggerExit2D(puckCollider());
    }
    EXPECT_EQ(driver->Multiplier, 4);
    EXPECT_EQ(driver->Score, 5 * lane->score);
    // Posted by the third, fourth and fifth visits: reaching the cap does not stop the
    // notification, only the rise.
    EXPECT_EQ(count("MultiplierUpdated 4"), 3);
    // A teleporter end scores once and ignores both ends for half a second.
    Teleporter* end = onTable<Teleporter>().front();
    const int before = driver->Score;
    // The first entry scores. The repeat at the same end and the entry at its partner fall within
    // the ignored half second, as they would when the puck arrives at the other end.
    end->onTriggerEnter2D(puckCollider());
    end->onTriggerEnter2D(puckCollider());
    end->otherTeleporter->onTriggerEnter2D(puckCollider());
    EXPECT_EQ(driver->Score, before + end->score);
    // 35 frames are about 0.58 s, just past the half second, so the partner end counts again.
    runFrames(35);
    end->otherTeleporter->onTriggerEnter2D(puckCollider());
    EXPECT_EQ(driver->Score, before + end->score + end->otherTeleporter->score);
}

TEST_F(DrumhollowTest, TimedCoinsShowOnlyDuringARunOutsideChallenges) {
    passTutorial();
    begin();
    // A fixed seed makes the random waits between coins the same on each run of the test.
    harness().seedRandom(3);
    driver->minimumSecondsBetweenCoins = 3.0f;
    driver->maximumSecondsBetweenCoins = 6.0f;
    playTable("Table 2");
    auto shown = [this] {
        int n = 0;
        for (const auto& coin : driver->coinLocations) n += coin->activeSelf() ? 1 : 0;
        return n;
    };
    // Ten seconds, longer than the longest wait of 6 s, so a coin timer running before the first
    // tap would have shown itself.
    runFrames(600);
    EXPECT_EQ(shown(), 0);  // before the first tap of the first run
    tap();
    // The puck waits out of the coins' way.
    puck->MyPhysicsBody->setGravityScale(0.0f);
    puck->transform()->setPosition(Vector3::zero);
    // The first coin needs no wait: it appears on the first frame of the run.
    runFrames(1);
    EXPECT_EQ(shown(), 1);
    // The next coin 3 to 6 seconds later, each time.
    for (int round = 0; round < 3; ++round) {
        for (const auto& coin : driver->coinLocations) coin->setActive(false);
        // This value is a length of time counted from now, not a moment on the clock, which is why
        // it is compared with the elapsed time below. It is read after the coins are hidden and
        // before any frame runs.
        const float wait = driver->timeNextCoinWillAppear;
        EXPECT_GE(wait, 3.0f);
        EXPECT_LE(wait, 6.0f);
        const float from = engine::Time::time();
        // 400 frames are about 6.7 s, enough for the longest wait of 6 s. The tolerance of 0.05 s
        // below is three frames.
        ASSERT_TRUE(runUntil([&] { return shown() > 0; }, 400));
        EXPECT_NEAR(engine::Time::time() - from, wait, 0.05f);
    }
    // In a challenge no timed coin shows.
    startChallenge({{"achieve score", "9999"}});
    tap();
    runFrames(600);
    EXPECT_EQ(shown(), 0);
}

TEST_F(DrumhollowTest, TheBoardResetReturnsThePuckOnceAndQuittingLeavesNoPuckOut) {
    passTutorial();
    begin();
    playTable("Table 1");
    EXPECT_EQ(pucksOut(), 1u);
    // Starting another table does not take a second puck.
    playTable("Table 2");
    EXPECT_EQ(pucksOut(), 1u);
    tap();
    driver->IncreaseScore(30);
    posted.clear();
    int called = 0;
    // Both calls run their callback before returning, and both announce a score of 0. Only the
    // second, with its first flag set, posts StopChallenge. The puck goes back in the first call,
    // so the second has none to return.
    driver->ResetBoard([&] { ++called; }, false, false);
    driver->ResetBoard([&] { ++called; }, true, false);
    EXPECT_EQ(called, 2);
    EXPECT_EQ(pucksOut(), 0u);
    EXPECT_EQ(count("ScoreUpdated 0"), 2);
    EXPECT_EQ(count("StopChallenge"), 1);
    EXPECT_EQ(driver->Score, 0);
    EXPECT_TRUE(driver->coinLocations.empty());
    // The next run waits for its own first tap; a tap now (the table still on screen, its
    // puck in the pool) does nothing.
    EXPECT_FALSE(driver->gameInProgress);
    tap();
    EXPECT_FALSE(driver->gameInProgress);

    // Quitting from the in-game options: the table goes, the puck stays in the pool.
    playTable("Table 1");
    // The tap puts the run under way, so quitting has to end a live run and not just a waiting
    // table.
    tap();
    // The notification comes first and then the handler, which takes the table away and chooses
    // the panel: the menu after an ordinary run, the challenges panel after a challenge.
    NotificationServer::instance().postNotification("GameWasQuit");
    OptionsPanel::quitHandler();
    EXPECT_FALSE(driver->currentLevel);
    EXPECT_EQ(pucksOut(), 0u);
    EXPECT_TRUE(MenuController::panelIsShowing("MainMenu"));
    // And during a challenge it goes back to the challenges.
    startChallenge({{"achieve score", "9999"}});
    NotificationServer::instance().postNotification("GameWasQuit");
    OptionsPanel::quitHandler();
    EXPECT_FALSE(driver->ChallengeMode);
    EXPECT_TRUE(MenuController::panelIsShowing("ChallengesPanel"));
    EXPECT_EQ(pucksOut(), 0u);
}

// ---- challenges ----

TEST_F(DrumhollowTest, AScoreChallengeIsWonOnTheSameTableAndLeavesTheNextRunAtOne) {
    passTutorial();
    begin();
    // Naming the table twice asks for two successes. The points are not reset between them, so 60
    // meets the target of 50 once and 90 meets it the second time.
    startChallenge({{"achieve score", "50"}}, {"Table 3", "Table 3"});
    ASSERT_TRUE(driver->ChallengeMode);
    EXPECT_TRUE(driver->puckInPlay());
    tap();
    auto* bumper = onTable<ScoreOnHit>().front();
    ASSERT_TRUE(bumper->useMultiplier);
    bumper->score = 30;
    // The handler is called with an empty collision, so the bumper's scoring does not depend on
    // what hit it.
    bumper->onCollisionEnter2D({});
    bumper->onCollisionEnter2D({});  // 60: the first of two successes
    EXPECT_TRUE(driver->ChallengeMode);
    EXPECT_EQ(driver->Multiplier, 1);  // no multiplier in a challenge
    posted.clear();
    bumper->onCollisionEnter2D({});  // 90: won
    EXPECT_FALSE(driver->ChallengeMode);
    EXPECT_TRUE(active->completed());
    EXPECT_TRUE(MenuController::panelIsShowing("ChallengesPanel"));
    EXPECT_EQ(count("PlaySoundKeyNotification Drumhollow_LevelPass"), 1);
    EXPECT_EQ(pucksOut(), 0u);
    // The winning hit raised nothing after the challenge had ended.
    EXPECT_EQ(count("MultiplierUpdated 2"), 0);
    EXPECT_EQ(driver->Multiplier, 1);
    playTable("Table 1");
    EXPECT_EQ(driver->Multiplier, 1);
}

TEST_F(DrumhollowTest, ChallengeConditionsEndTheRunByTheirRules) {
    passTutorial();
    begin();
    struct Case {
        std::vector<std::pair<std::string, std::string>> conditions;
        float seconds;  // of play after the first tap
        bool won;
    };
    // Each rule appears as a win or a loss. A positive time means play on for that long; -1 marks
    // the cases decided by touching a hole.
    const Case cases[] = {
        {{{"survive for seconds", "2"}}, 2.1f, true},
        {{{"time limit", "2"}}, 2.1f, false},
        {{{"succeed on touch", "hole"}}, -1.0f, true},
        {{{"fail on touch", "hole"}}, -1.0f, false},
    };
    for (const Case& c : cases) {
        startChallenge(c.conditions);
        ASSERT_TRUE(driver->puckInPlay());
        // Keep the puck up: gravity stays off for the timed cases.
        tap();
        // Has to follow the tap, because the first tap sets the gravity to 1.
        puck->MyPhysicsBody->setGravityScale(0.0f);
        if (c.seconds > 0.0f) {
            // The float product of 2.1 and 30 lies just under 63, so the cast gives 62 frames here
            // and 62 + 6 = 68 after the second tap: 130 in all, or about 2.17 s. Had that tap
            // restarted the timers, only about 1.13 s would have counted and the challenge would
            // still be running.
            runFrames(static_cast<int>(c.seconds * 30.0f));
            tap();  // a later tap does not restart the timers
            runFrames(static_cast<int>(c.seconds * 30.0f) + 6);
        } else {
            onTable<HoleTrigger>().front()->onTriggerEnter2D(puckCollider());
            runFrames(60);
        }
        EXPECT_FALSE(driver->ChallengeMode) << c.conditions[0].first;
        EXPECT_EQ(active->completed(), c.won) << c.conditions[0].first;
        EXPECT_TRUE(MenuController::panelIsShowing("ChallengesPanel"));
        EXPECT_EQ(pucksOut(), 0u);
    }
}

TEST_F(DrumhollowTest, AllCoinsChallengeShowsEveryCoinAndFailsOnATapOrDrainAfterSome) {
    passTutorial();
    begin();
    for (int way = 0; way < 3; ++way) {
        startChallenge({{"collect in one shot", "coins"}});
        // A copy of the list, because the end of the challenge resets the board and empties the
        // driver's own. The loop below would otherwise lose its coins when the last one wins.
        const auto coins = driver->coinLocations;
        ASSERT_EQ(coins.size(), 3u);
        for (const auto& coin : coins) EXPECT_TRUE(coin->activeSelf());
        // This tap comes before any coin is collected, so it starts the run and does not fail the
        // challenge. The same tap after the first coin does.
        tap();
        coins[0]->getComponent<PickupObject>()->onTriggerEnter2D(puckCollider());
        // Way 0 collects the rest and wins; way 1 taps and way 2 drains after a single coin, and
        // both lose.
        if (way == 0) {
            for (std::size_t i = 1; i < coins.size(); ++i)
                coins[i]->getComponent<PickupObject>()->onTriggerEnter2D(puckCollider());
            EXPECT_TRUE(active->completed());
        } else {
            if (way == 1) tap();
            if (way == 2) drain();
            EXPECT_FALSE(active->completed());
        }
        EXPECT_FALSE(driver->ChallengeMode);
    }
}

TEST_F(DrumhollowTest, APuckDragChallengeDoesNotCompoundIntoLaterTables) {
    passTutorial();
    begin();
    playTable("Table 1");
    const float drag = driver->defaultPuckDrag;
    EXPECT_FLOAT_EQ(puck->MyPhysicsBody->drag(), drag);
    // Two rounds are needed to show compounding. If the second one multiplied the changed drag, it
    // would be 9 times the default instead of 3.
    for (int i = 0; i < 2; ++i) {
        startChallenge({{"puck drag", "3"}, {"achieve score", "9999"}});
        EXPECT_FLOAT_EQ(puck->MyPhysicsBody->drag(), 3.0f * drag);
        driver->ForceFailChallenge();
    }
    playTable("Table 1");
    EXPECT_FLOAT_EQ(puck->MyPhysicsBody->drag(), drag);
}

TEST_F(DrumhollowTest, APuckSentBackFromAHoleKeepsItsOwnScaleGravityAndColour) {
    passTutorial();
    begin();
    playTable("Table 1");
    // Taken before the puck enters any hole, since the hole shrinks it. The same pooled puck is
    // expected back at this size.
    const Vector3 scale = puck->transform()->localScale();
    startChallenge({{"time limit", "1"}});
    tap();
    onTable<HoleTrigger>().front()->onTriggerEnter2D(puckCollider());
    // 75 frames are 1.25 s: past the limit of 1 s, but short of the 2 s a hole holds the puck. The
    // reset therefore catches it shrunken and in mid-fall.
    runFrames(75);  // in the hole when the time runs out
    EXPECT_FALSE(driver->ChallengeMode);
    EXPECT_EQ(pucksOut(), 0u);
    playTable("Table 1");
    EXPECT_EQ(puck->transform()->localScale(), scale);
    EXPECT_EQ(puck->PuckScale, scale);
    EXPECT_EQ(puck->puckSVG->color, engine::Color::white);
    EXPECT_FALSE(puck->isFalling());
}

// ---- the puck ----

TEST_F(DrumhollowTest, AHoleDrawsThePuckInOnceAndThrowsItOutAlongItsExit) {
    passTutorial();
    begin();
    playTable("Table 1");
    tap();
    HoleTrigger* hole = onTable<HoleTrigger>().front();
    const Vector3 at = hole->transform()->position();
    // Placed slightly off centre, so the check after 40 frames shows that the hole pulled it to
    // the middle.
    puck->transform()->setPosition(at + Vector3(0.1f, 0.1f, 0.0f));
    const int before = driver->Score;
    hole->onTriggerEnter2D(puckCollider());
    hole->onTriggerEnter2D(puckCollider());
    EXPECT_EQ(count("FellInHole"), 1);
    const double from = engine::Time::time();
    runFrames(40);
    EXPECT_NEAR(puck->transform()->position().x, at.x, 0.05f);
    EXPECT_NEAR(puck->transform()->position().y, at.y, 0.05f);
    ASSERT_TRUE(runUntil([&] { return !puck->isFalling(); }, 200));
    // Measured on the game clock from the entry: the hole keeps the puck for two seconds, give or
    // take three frames.
    EXPECT_NEAR(engine::Time::time() - from, 2.0, 0.05);
    // The hole scored once, though the shrinking puck's shape was made again and again.
    EXPECT_EQ(driver->Score - before, hole->getComponent<ScoreOnTrigger>()->score);
    // Only the direction comes from the exit point; the speed leaving a hole is 5 whatever the
    // length of that vector or the speed on entry.
    const Vector2 exit = Vector2(hole->exitPoint.x, hole->exitPoint.y).normalized() * 5.0f;
    EXPECT_NEAR(puck->MyPhysicsBody->velocity().x, exit.x, 1e-3f);
    EXPECT_NEAR(puck->MyPhysicsBody->velocity().y, exit.y, 1e-3f);
    EXPECT_EQ(puck->transform()->localScale(), puck->PuckScale);
    // Out of the hole it can fall in again.
    EXPECT_EQ(count("FellInHole"), 1);
    // The hole needs a moment after the throw before it is ready again; half a second is enough
    // for inTheHole to clear.
    runFrames(30);
    EXPECT_FALSE(hole->inTheHole);
    hole->onTriggerEnter2D(puckCollider());
    EXPECT_EQ(count("FellInHole"), 2);
}

TEST_F(DrumhollowTest, ATeleporterSendsThePuckOnAtItsEntrySpeed) {
    passTutorial();
    begin();
    playTable("Table 1");
    Teleporter* end = onTable<Teleporter>().front();
    Teleporter* other = end->otherTeleporter.get();
    // A known speed in a known direction: the 8 must be kept while the direction is replaced by
    // the exit of the other end.
    puck->MyPhysicsBody->setVelocity(Vector2(8.0f, 0.0f));
    end->onTriggerEnter2D(puckCollider());
    runFrames(1);
    const Vector3 to = other->transform()->position();
    EXPECT_NEAR(puck->transform()->position().x, to.x, 1e-4f);
    EXPECT_NEAR(puck->transform()->position().y, to.y, 1e-4f);
    const Vector2 exit = Vector2(other->exitPoint.x, other->exitPoint.y).normalized() * 8.0f;
    EXPECT_NEAR(puck->MyPhysicsBody->velocity().x, exit.x, 1e-3f);
    EXPECT_NEAR(puck->MyPhysicsBody->velocity().y, exit.y, 1e-3f);
    // No tap was given, so the puck was still waiting at the start. The gravity of 1 shows that
    // the teleporter switches it on when it lets the puck go.
    EXPECT_FLOAT_EQ(puck->MyPhysicsBody->gravityScale(), 1.0f);
}

TEST_F(DrumhollowTest, BouncesCountDownAndSkinsOutsideTheCollectionKeepThePuck) {
    passTutorial();
    begin();
    startChallenge({{"maximum bounces", "2"}});
    posted.clear();
    NotificationServer& bus = NotificationServer::instance();
    // Walls and paddles draw on the same budget. With 2 allowed, two hits count down to 1 and 0,
    // and it is the third that fails the challenge.
    bus.postNotification("WallWasHit");
    bus.postNotification("PaddleWasHit");
    EXPECT_EQ(count("BounceRegistered 1"), 1);
    EXPECT_EQ(count("BounceRegistered 0"), 1);
    EXPECT_TRUE(driver->ChallengeMode);
    bus.postNotification("WallWasHit");
    EXPECT_FALSE(driver->ChallengeMode);
    EXPECT_FALSE(active->completed());

    playTable("Table 2");
    const std::string skin = puck->puckSVG->imageName();
    EXPECT_EQ(skin, "drumhollow_puck_ember");
    // Below the range, the first index past the collection's last id, and far beyond it. Each must
    // leave the current image alone.
    for (int index : {-1, 3, 99}) {
        puck->ChangePuck(index);
        EXPECT_EQ(puck->puckSVG->imageName(), skin) << index;
    }
    puck->ChangePuck(2);
    EXPECT_EQ(puck->puckSVG->imageName(), "drumhollow_puck_moss");
}

// ---- tap input and flippers ----

TEST_F(DrumhollowTest, ATapBudgetCountsDownAndFailsOnTheTapPastIt) {
    passTutorial();
    begin();
    struct Case {
        int allowed;
        std::vector<std::string> news;  // of the taps, in order, until the fail
    };
    // The budget may be used up completely: with 3, the taps leave 2, 1 and 0, and the fourth
    // reports -1 and fails. With 0 the first tap already fails.
    const Case cases[] = {{3,
                           {"TapsAllowedChanged 2", "TapsAllowedChanged 1", "TapsAllowedChanged 0",
                            "TapsAllowedChanged -1"}},
                          {0, {"TapsAllowedChanged -1"}}};
    for (const Case& c : cases) {
        startChallenge({{"taps allowed", std::to_string(c.allowed)}});
        posted.clear();
        for (std::size_t i = 0; i < c.news.size(); ++i) {
            EXPECT_TRUE(driver->ChallengeMode);
            tap();
        }
        EXPECT_FALSE(driver->ChallengeMode) << c.allowed;
        // The tap after the fail still moves the flippers, which is why the counts below are one
        // higher than the number of budget messages.
        tap();  // not counted any more
        // rfind() with position 0 matches only at the start of the line, so this keeps the budget
        // messages and drops the taps and sounds posted between them.
        std::vector<std::string> budget;
        for (const std::string& p : posted)
            if (p.rfind("TapsAllowedChanged", 0) == 0) budget.push_back(p);
        EXPECT_EQ(budget, c.news) << c.allowed;
        // Every tap raised and dropped the flippers.
        EXPECT_EQ(count("PlayerStartedTap"), static_cast<int>(c.news.size()) + 1);
        EXPECT_EQ(count("PlayerEndedTap"), static_cast<int>(c.news.size()) + 1);
    }
    // An ordinary run after a budget: taps are not counted.
    playTable("Table 1");
    posted.clear();
    tap();
    // The whole list in order: the sound belongs to the press, not the release, and no budget line
    // is left over from the challenge.
    EXPECT_EQ(posted, (std::vector<std::string>{"PlayerStartedTap",
                                                "PlaySoundKeyNotification Drumhollow_MovePaddle",
                                                "PlayerEndedTap"}));
}

TEST_F(DrumhollowTest, KeysRaiseTheFlippersWhileTheTableIsShownAndFlipInputInvertsThem) {
    passTutorial();
    begin();
    auto* movement = engine::findObjectOfType<FlipperMovement>();
    engine::HingeJoint2D* hinge = movement->leftFlipper.get();
    // The event is only queued; the frame that follows is what delivers it to the tap input.
    auto key = [this](engine::KeyCode k, bool down) {
        engine::Input::queueEvent(down ? engine::InputEvent::keyDown(k)
                                       : engine::InputEvent::keyUp(k));
        runFrames(1);
    };
    playTable("Table 1");
    key(engine::KeyCode::Space, true);
    EXPECT_TRUE(hinge->useMotor());
    key(engine::KeyCode::LeftArrow, true);  // a second key held is no new tap
    // The first key goes up while the second is still held, so the flippers stay raised. They drop
    // when the last held key is released, and the two keys together make one tap.
    key(engine::KeyCode::Space, false);
    EXPECT_TRUE(hinge->useMotor());
    key(engine::KeyCode::LeftArrow, false);
    EXPECT_FALSE(hinge->useMotor());
    key(engine::KeyCode::RightArrow, true);
    key(engine::KeyCode::RightArrow, false);
    EXPECT_EQ(count("PlayerStartedTap"), 2);
    EXPECT_EQ(count("PlayerEndedTap"), 2);
    // The flippers rise a good way while held, and the right one mirrors the left.
    key(engine::KeyCode::Space, true);
    // The motor is switched on at once, but the flipper needs simulated time to swing; 20 frames
    // carry it past 40 degrees.
    runFrames(20);
    const float leftAngle = movement->transform()->eulerAngles().z;
    auto* mirror = engine::findObjectOfType<FlipperMirror>();
    EXPECT_GT(hinge->jointAngle(), 40.0f);
    // Mirrored angles add up to a multiple of 360, for example 30 and 330, so the remainder is
    // compared with 0 and not the plain sum.
    EXPECT_NEAR(std::remainder(mirror->transform()->eulerAngles().z + leftAngle, 360.0f), 0.0f,
                0.01f);
    key(engine::KeyCode::Space, false);
    runFrames(40);
    EXPECT_LT(hinge->jointAngle(), 5.0f);

    // Under "flip input" the flippers rest up and a press lets them fall.
    startChallenge({{"flip input", "true"}, {"achieve score", "9999"}});
    tap();
    // The press alone shows the inverted state; tap() would release in the same breath and hide
    // it.
    input->press();
    EXPECT_FALSE(hinge->useMotor());
    input->release();
    EXPECT_TRUE(hinge->useMotor());
}

TEST_F(DrumhollowTest, AFlipperSendsThePuckBackAwayHarderTowardsItsTip) {
    auto* flipper = engine::findObjectOfType<FlipperCollider>();
    struct Case {
        float hinge, tip, distance, factor;
    };
    // The factor is hinge + (tip - hinge) x |distance|: 2 + 4 x 0.5 = 4 on either side, and 3 at
    // the hinge itself. It is not held at the tip's value: a distance of 1.5 gives 2 + 4 x 1.5 =
    // 8.
    const Case cases[] = {{2.0f, 6.0f, 0.5f, 4.0f},
                          {2.0f, 6.0f, 1.5f, 8.0f},
                          {2.0f, 6.0f, -0.5f, 4.0f},
                          {3.0f, 8.0f, 0.0f, 3.0f}};
    // The scene's own multipliers are put back after the cases, because the drop below is played
    // with them.
    const float hinge = flipper->hingeForceMultiplier;
    const float tip = flipper->tipForceMultiplier;
    for (const Case& c : cases) {
        flipper->hingeForceMultiplier = c.hinge;
        flipper->tipForceMultiplier = c.tip;
        EXPECT_FLOAT_EQ(flipper->forceFactor(c.distance), c.factor) << c.distance;
    }
    flipper->hingeForceMultiplier = hinge;
    flipper->tipForceMultiplier = tip;

    // A puck dropped on the resting flipper leaves it upwards, pushed away from it.
    passTutorial();
    begin();
    playTable("Table 1");
    tap();
    engine::Transform* pivot = flipper->rotater.get();
    GameObject* leftFlipper = engine::findObjectOfType<FlipperMovement>()->gameObject();
    ASSERT_EQ(flipper->gameObject(), leftFlipper);
    // Placed after the tap, so gravity is on. The puck starts 2 above the pivot and 1.2 along the
    // flipper, moving down, and so lands on the blade and not beside it.
    puck->transform()->setPosition(pivot->position() + Vector3(1.2f, 2.0f, 0.0f));
    puck->MyPhysicsBody->setVelocity(Vector2(0.0f, -4.0f));
    ASSERT_TRUE(runUntil([&] { return !flipper->hits.empty(); }, 120));
    // A negative product means the force points against the recorded hit normal, so that normal
    // must be read as pointing towards the flipper.
    EXPECT_LT(Vector2::dot(flipper->flipperForce, flipper->hitNormal), 0.0f);
    EXPECT_GT(flipper->flipperForce.y, 0.0f);
    runFrames(2);
    EXPECT_GT(puck->MyPhysicsBody->velocity().y, 0.0f);
}

// ---- panels and displays ----

TEST_F(DrumhollowTest, TheMenuStaysUsableWhenPlayStartsNoTable) {
    passTutorial();
    begin();
    runFrames(30);
    auto* menu = engine::findObjectOfType<MainMenuUI>(true);
    chooseSkin(7);
    // With no table to start, the press has to be taken back. Were the flag left set, the second
    // press with a valid skin could not be told from a repeat.
    menu->PlayButtonWasPressed();
    EXPECT_FALSE(menu->buttonWasPressed);
    EXPECT_TRUE(MenuController::panelIsShowing("MainMenu"));
    chooseSkin(0);
    menu->PlayButtonWasPressed();
    EXPECT_TRUE(menu->buttonWasPressed);
    EXPECT_TRUE(MenuController::panelIsShowing("GameView"));
}

TEST_F(DrumhollowTest, TheFailedPanelOffersOneBannerAndTheDoublerPaysTheRunsCoinsOnce) {
    // A static switch shared by everything that asks about the connection, so it is set back to
    // false at the end of the test.
    InternetReachability::internetIsAvailable = true;
    passTutorial();
    begin();
    playTable("Table 1");
    auto* failed = engine::findObjectOfType<GameFailedUI>(true);
    auto* feed = createObject("MoreGames")->addComponent<MoreGamesController>();
    GameSpecificStorage* storage = GameSpecificStorage::instance();
    struct Case {
        bool continueLeft;
        int coins;
        bool feedHasGames;
        GameObject* banner;  // none: the feed's banner or the sign-up, by a draw
    };
    // The cases follow the order of choice. A continue wins even though 5 coins would also allow
    // the doubler; 3 coins just meet the threshold; with 2 the doubler is out, and the choice
    // falls to the sign-up or, when the feed has games, to a draw.
    const Case cases[] = {{true, 5, true, failed->continueBanner.get()},
                          {false, 3, true, failed->coinDoublerBanner.get()},
                          {false, 2, false, failed->signupForMailingListBanner.get()},
                          {false, 2, true, nullptr}};
    EnvironmentController::addEnvironmentValueForKey("3", "coinDoublerThreshold");
    // Values are cached once read, so the new threshold of 3 takes effect only after the cache is
    // cleared.
    EnvironmentController::clearCache();
    for (const Case& c : cases) {
        driver->ContinueAvailable = c.continueLeft;
        driver->CoinDoublerAvailable = true;
        storage->ResetCoinCountThisPlaythrough();
        storage->UpdateCoinCountThisPlaythrough(c.coins);
        feed->enabledInBuild = true;
        feed->contentLoaded = true;
        feed->gameData.assign(c.feedHasGames ? 1 : 0, GameEntity{});
        std::set<GameObject*> chosen;
        // Repeated so that a draw shows each of its outcomes, while a fixed choice leaves just one
        // banner in the set.
        for (int i = 0; i < 40; ++i) chosen.insert(failed->getBannerToShow());
        const std::set<GameObject*> expected =
            c.banner != nullptr ? std::set<GameObject*>{c.banner}
                                : std::set<GameObject*>{failed->moreGamesBanner.get(),
                                                        failed->signupForMailingListBanner.get()};
        EXPECT_EQ(chosen, expected) << c.coins;
    }
    // The doubler pays the run's coins once more and is not offered again.
    feed->gameData.clear();
    storage->ResetCoinCountThisPlaythrough();
    storage->UpdateCoinCountThisPlaythrough(4);
    // Read after the run's 4 coins are set, so the difference below is the doubler's payment
    // alone. The feed was emptied first, which makes the sign-up the only banner left to replace
    // the doubler.
    const int wallet = storage->CoinCount();
    failed->DoubleCoinsAdWasCompleted(1);
    EXPECT_EQ(storage->CoinCount(), wallet + 4);
    EXPECT_FALSE(driver->CoinDoublerAvailable);
    EXPECT_FALSE(failed->coinDoublerBanner->activeSelf());
    EXPECT_TRUE(failed->signupForMailingListBanner->activeSelf());
    // Rate or share, never both.
    failed->panelWillMoveIn();
    EXPECT_NE(failed->rateButton->activeSelf(), failed->shareButton->activeSelf());
    InternetReachability::internetIsAvailable = false;
}

TEST_F(DrumhollowTest, TheDisplaysFollowTheRunAndTheChallenge) {
    passTutorial();
    begin();
    playTable("Table 1");
    auto* score = engine::findObjectOfType<ScoreDisplay>(true);
    auto* multiplier = engine::findObjectOfType<MultiplierDisplay>(true);
    tap();
    driver->IncreaseScore(15);
    EXPECT_EQ(score->ScoreText->text(), "15");
    // A multiplier of 1 at the start of a run is not shown. Three increments then give x4.
    EXPECT_FALSE(multiplier->MultiplierText->enabled());
    for (int i = 0; i < 3; ++i) driver->IncrementMultiplier();
    EXPECT_EQ(multiplier->MultiplierText->text(), "x4");
    EXPECT_TRUE(multiplier->MultiplierText->enabled());
    // A continue shows the multiplier back at 1.
    drain();
    engine::findObjectOfType<GameFailedUI>(true)->ContinueAdWasCompleted(1);
    runFrames(30);
    EXPECT_EQ(multiplier->MultiplierText->text(), "x1");
    // Off screen and back: hidden until the next news.
    MenuController::showUI("MainMenu");
    runFrames(30);
    MenuController::showUI("GameView");
    runFrames(30);
    EXPECT_FALSE(multiplier->MultiplierText->enabled());
    // A null callback is allowed: the reset skips it and still announces the score of 0 that the
    // display shows.
    driver->ResetBoard(nullptr, false, false);
    EXPECT_EQ(score->ScoreText->text(), "0");
    // Challenges start from the challenges panel, the game view off screen.
    MenuController::showUI("ChallengesPanel");
    runFrames(30);

    auto* bounces = engine::findObjectOfType<BouncesRemainingDisplay>(true);
    auto* uses = engine::findObjectOfType<FlipperUsesDisplay>(true);
    auto* time = engine::findObjectOfType<TimeLimitDisplay>(true);
    auto* countdown = engine::findObjectOfType<CountdownDisplay>(true);
    // Bounces 0 still show; no tap budget hides the flips; 75 s show as 01:15.
    startChallenge(
        {{"maximum bounces", "0"}, {"time limit", "75"}, {"survive for seconds", "2.5"}});
    EXPECT_TRUE(bounces->BouncesRemainingText->enabled());
    EXPECT_TRUE(bounces->LabelText->enabled());
    EXPECT_EQ(bounces->BouncesRemainingText->text(), "0");
    EXPECT_FALSE(uses->UsesRemainingText->enabled());
    EXPECT_FALSE(uses->LabelText->enabled());
    // 75 s are one minute and 15 s. The survival time beside it is shown in seconds with two
    // decimals instead.
    EXPECT_EQ(time->timeLimitText->text(), "01:15");
    EXPECT_TRUE(countdown->countdownText->enabled());
    EXPECT_EQ(countdown->countdownText->text(), "2.50");
    // The clock counts only once the run is under way.
    runFrames(30);
    EXPECT_EQ(time->timeLimitText->text(), "01:15");
    tap();
    puck->MyPhysicsBody->setGravityScale(0.0f);
    // Moves the end of the limit to 9.9 s from now. One frame later about 9.88 s remain and show
    // as 00:09, so fractions are cut and not rounded. It also leaves enough time for the three
    // seconds played below.
    puck->failAtTime = static_cast<float>(engine::Time::time()) + 9.9f;
    runFrames(1);
    EXPECT_EQ(time->timeLimitText->text(), "00:09");
    runFrames(90);
    // 90 frames on each side of this tap make 3 s, more than the 2.5 s to survive, so the
    // countdown rests at 0.00 and does not go negative. Restarted here, it would still show about
    // 1.00.
    tap();  // no restart
    runFrames(90);
    EXPECT_EQ(countdown->countdownText->text(), "0.00");
    driver->ForceFailChallenge();
    runFrames(30);
    EXPECT_FALSE(time->timeLimitText->enabled());
    EXPECT_FALSE(bounces->BouncesRemainingText->enabled());

    // A budget of taps shows and counts; a limit that is not whole stays hidden.
    runFrames(30);
    // Both limits are checked through one challenge: 5 is whole and is shown, while 30.5 is not
    // and leaves the clock hidden.
    startChallenge({{"taps allowed", "5"}, {"time limit", "30.5"}});
    EXPECT_TRUE(uses->UsesRemainingText->enabled());
    EXPECT_EQ(uses->UsesRemainingText->text(), "5");
    tap();
    EXPECT_EQ(uses->UsesRemainingText->text(), "4");
    EXPECT_FALSE(time->timeLimitText->enabled());
    EXPECT_FALSE(countdown->countdownText->enabled());
    EXPECT_EQ(TimeLimitDisplay::format(90), "01:30");
}

// ---- drawn in a window ----

class DrumhollowWindowTest : public ::testsupport::WindowFixture<DrumhollowTest> {
  protected:
    // Each colour channel may be off by up to 12 of 255, leaving room for blending and rounding in
    // the renderer. Alpha is not compared.
    static bool near(engine::Color32 a, engine::Color32 b) {
        return std::abs(a.r - b.r) <= 12 && std::abs(a.g - b.g) <= 12 && std::abs(a.b - b.b) <= 12;
    }
};

TEST_F(DrumhollowWindowTest, ATableInPlayShowsItsSkinBumpersFlippersAndThePuck) {
    passTutorial();
    begin();
    playTable("Table 1");
    engine::Camera* camera = engine::findObjectOfType<engine::Camera>();
    ASSERT_NE(camera, nullptr);
    const std::vector<std::uint8_t> picture = cameraPicture(*camera, 3);
    // Four bytes for each pixel. Checked with an assertion because the samples below index into
    // this buffer.
    ASSERT_EQ(picture.size(), static_cast<std::size_t>(kWidth * kHeight * 4));
    // Saves the picture for a person to look at, but only when the environment variable is set;
    // its value is the start of the file name.
    if (const char* keep = std::getenv("PUCK_KEEP_SHOT"))
        engine::Png::writeAtomically(std::string(keep) + "_drumhollow.png", kWidth, kHeight,
                                     picture);
    // The puck has not been tapped, so it still hangs at its start and its position matches the
    // picture already taken.
    const Vector3 at = puck->transform()->position();
    // The puck's red ring, a bumper's rim, the left flipper, a side wall and the skin.
    EXPECT_TRUE(near(pixelAt(picture, *camera, at + Vector3(0.2f, 0.0f, 0.0f)),
                     engine::Color32(0xE0, 0x50, 0x3A, 255)));
    ScoreOnHit* bumper = onTable<ScoreOnHit>().front();
    // Sampled 0.55 to the right of the centre, where the rim is, because the middle of the bumper
    // may have another colour.
    EXPECT_TRUE(near(
        pixelAt(picture, *camera, bumper->transform()->position() + Vector3(0.55f, 0.0f, 0.0f)),
        engine::Color32(engine::Color(0.95f, 0.35f, 0.45f, 1.0f))));
    GameObject* left = engine::findObjectOfType<FlipperMovement>()->gameObject();
    // The point is one unit along the flipper in its own space, so the sample stays on the blade
    // whatever its resting angle.
    EXPECT_TRUE(near(
        pixelAt(picture, *camera, left->transform()->transformPoint(Vector3(1.0f, 0.0f, 0.0f))),
        engine::Color32(engine::Color(0.98f, 0.80f, 0.22f, 1.0f))));
    EXPECT_TRUE(near(pixelAt(picture, *camera, Vector3(-5.4f, 0.0f, 0.0f)),
                     engine::Color32(engine::Color(0.62f, 0.66f, 0.86f, 1.0f))));
    EXPECT_TRUE(near(pixelAt(picture, *camera, Vector3(1.0f, -1.0f + 4.0f, 0.0f)),
                     engine::Color32(0x14, 0x21, 0x3D, 255)));
}

}  // namespace
}  // namespace Drumhollow
