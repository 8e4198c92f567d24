// The slingshot puck game's round driver, levels, puck, drag input and board elements, on
// the game scene built into the test scene at a fixed step.

#include "games/bollerin/bollerin.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/core/console.h"
#include "engine/core/preferences.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/physics2d/collider2d.h"
#include "engine/render/png.h"
#include "engine/render/screen.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "framework/core/boot/frame_log_recorder.h"
#include "framework/core/commands/command_dispatch.h"
#include "framework/core/config/environment_controller.h"
#include "framework/core/events/notification_server.h"
#include "framework/core/log/zdebug.h"
#include "framework/core/loot/loot_drop_table.h"
#include "framework/core/loot/loot_drop_table_controller.h"
#include "framework/core/network/cloud_time.h"
#include "framework/core/network/internet_reachability.h"
#include "framework/core/state/game_state_controller.h"
#include "framework/core/state/per_game_storage.h"
#include "framework/core/util/string_extensions.h"
#include "framework/presentation/animation/animation_helper.h"
#include "framework/presentation/menu/menu_controller.h"
#include "framework/presentation/menu/panel_helper.h"
#include "framework/presentation/menu/sub_menu_controller.h"
#include "framework/presentation/options/options_panel.h"
#include "framework/presentation/pool/object_factory.h"
#include "framework/presentation/sound/audio_source_controller.h"
#include "framework/presentation/sound/sound_controller.h"
#include "framework/presentation/sound/sound_scene.h"
#include "games/bollerin/board_elements.h"
#include "games/bollerin/bollerin_control.h"
#include "games/bollerin/bollerin_panels.h"
#include "games/bollerin/displays.h"
#include "games/bollerin/drag_input.h"
#include "games/bollerin/level_controller.h"
#include "games/bollerin/playtime_overseer.h"
#include "games/bollerin/puck.h"
#include "shell/challenges/challenge_manager.h"
#include "shell/moregames/more_games_controller.h"
#include "shell/scenes/scene_building.h"
#include "testing/framework/framework_fixture.h"
#include "testing/window_fixture.h"

namespace Bollerin {
namespace {

using engine::GameObject;
using engine::Vector2;
using engine::Vector3;

// The colours of the puck's ring and of the board's background.
const engine::Color32 kPuckRing(0xE0, 0x70, 0x3A, 255);
const engine::Color32 kBoard(0x2A, 0x1F, 0x33, 255);

class BollerinTest : public FrameworkFixture {
  protected:
    void SetUp() override {
        FrameworkFixture::SetUp();
        // A screen twice the tuned height: drags count half.
        engine::Screen::setSize(1000, 2000);
        ZDebug::SetLogLevel(ZDebug::LogLevel::All);
        log = std::make_unique<FrameLogRecorder>();
        LootDropTableController::instance().clearLootTable(LevelController::kWeightTable);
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
        addBootObjects();
        runFrames(1);
        buildScene(scene());
        runFrames(2);
        input = DragInput::instance();
        // What the scene boot does: the panels are registered with the menu.
        engine::findObjectOfType<SubMenuController>()->bootstrap([] {});
        levels = LevelController::instance();
        driver = PlaytimeOverseer::instance();
        ASSERT_NE(levels, nullptr);
        ASSERT_NE(driver, nullptr);
        ASSERT_NE(input, nullptr);
        puck = driver->Puck.get();
        levels->bootstrap();
        observer = createObject("Observer");
        for (const char* name : {"MovesLeftChanged", "StarsRequiredChanged", "PuckStoppedMoving",
                                 "LevelWasCompleted", "PlaySoundKeyNotification"}) {
            NotificationServer::instance().addObserver(
                observer, name, [this, name](const engine::Value& v) {
                    std::string line = name;
                    if (v.kind() == engine::Value::Kind::Int)
                        line += " " + std::to_string(v.as<int>());
                    if (v.kind() == engine::Value::Kind::String) line += " " + v.as<std::string>();
                    posted.push_back(line);
                });
        }
    }
    void TearDown() override {
        log.reset();
        engine::Screen::reset();
        FrameworkFixture::TearDown();
    }

    // What a test adds of the boot scene before the game scene is built.
    virtual void addBootObjects() {}
    void configure(const std::string& line) { CommandDispatch::execute(line); }
    // The player has passed the first-time level, so that levels are drawn by weight.
    void passTutorial() {
        engine::Preferences::setString(EnvironmentController::gamePrefix() + "_FTUEComplete",
                                       "yes");
    }
    void begin() { engine::findObjectOfType<BollerinControl>()->playtimeShouldBegin(); }
    // Starts the named level and lets its parts appear.
    void playLevel(const char* name) {
        driver->StartGame(levels->templateIndex(name));
        runFrames(60);
    }
    // A press, a pull and a release on the screen, `seconds` apart from press to release.
    void sling(Vector2 from, Vector2 to, float seconds) {
        input->BeginDragAtPosition(from);
        const int frames = static_cast<int>(seconds * 60.0f + 0.5f);
        if (frames > 0) runFrames(frames);
        input->DragAtPosition(to);
        input->DragDidEnd();
    }
    engine::Collider2D* puckCollider() { return puck->getComponent<engine::Collider2D>(); }
    std::vector<PickupObject*> pickups(PickupType type) {
        std::vector<PickupObject*> out;
        for (PickupObject* p : driver->currentLevel->getComponentsInChildren<PickupObject>())
            if (p->MyPickupType == type) out.push_back(p);
        return out;
    }
    int errorLines() const {
        int n = 0;
        for (const auto& line : log->lines()) n += line.type == engine::LogType::Error ? 1 : 0;
        return n;
    }
    GameSpecificStorage* storage() { return GameSpecificStorage::instance(); }

    std::unique_ptr<FrameLogRecorder> log;
    LevelController* levels = nullptr;
    PlaytimeOverseer* driver = nullptr;
    DragInput* input = nullptr;
    Puck* puck = nullptr;
    GameObject* observer = nullptr;
    std::vector<std::string> posted;
};

TEST_F(BollerinTest, AFirstTimePlayerPlaysTheTutorialThenLevelsAreDrawnByWeight) {
    configure("levelConfig\tLevel Hole\t10\t0");
    begin();
    runFrames(30);
    EXPECT_TRUE(MenuController::panelIsShowing("MainMenu"));
    driver->StartGame();
    EXPECT_EQ(driver->CurrentLevelIndex, levels->templateIndex("FTUE Level"));
    EXPECT_TRUE(driver->isFTUE());
    EXPECT_FALSE(input->allowedDrag);  // until the parts have appeared
    runFrames(60);
    EXPECT_TRUE(input->allowedDrag);
    // The tutorial's moves never run out.
    const int moves = driver->MovesLeft;
    sling({250.0f, 500.0f}, {250.0f, 200.0f}, 0.25f);
    EXPECT_EQ(driver->MovesLeft, moves - 1);
    puck->ForceStopPuck(true);
    EXPECT_EQ(driver->MovesLeft, moves);

    driver->LevelFinished();
    EXPECT_EQ(driver->LevelsCompleted, 1);
    EXPECT_TRUE(driver->playerHasCompletedFTUE());
    EXPECT_TRUE(driver->transitioningBetweenLevels);
    ASSERT_EQ(driver->borderSets.size(), 2u);
    EXPECT_FLOAT_EQ(driver->borderSets[1]->transform()->localPosition().y, 20.64f);
    runFrames(70);  // the 1.0 s scroll
    EXPECT_FALSE(driver->transitioningBetweenLevels);
    EXPECT_NEAR(driver->Playfield->transform()->position().y, -20.64f, 1e-4f);
    EXPECT_EQ(driver->CurrentLevelIndex, levels->templateIndex("Level Hole"));
    EXPECT_EQ(driver->StarsRequired, 1);
    EXPECT_EQ(driver->MovesLeft, 3);
    // The puck stands in the new screen: the level's start on top of the second border set.
    EXPECT_NEAR(puck->transform()->position().y, -7.0f, 1e-3f);
    EXPECT_EQ(errorLines(), 0);
}

TEST_F(BollerinTest, MovesAreTheLevelsAllowanceWithTheGlobalChangeAndAtLeastOne) {
    passTutorial();
    begin();
    struct Case {
        const char* change;
        int shots;
        int moves;
    } cases[] = {{"0", 3, 3}, {"2", 3, 5}, {"-5", 3, 1}, {"-2", 1, 1}};
    for (const Case& c : cases) {
        configure(std::string("alterAllLevelShotCounts\t") + c.change);
        levels->levelTemplates[levels->templateIndex("Level Walls")]
            ->getComponent<LevelInfo>()
            ->shotsAllowed = c.shots;
        playLevel("Level Walls");
        EXPECT_EQ(driver->MovesLeft, c.moves) << c.change << " " << c.shots;
    }
    // The change replaces the earlier one; a bad argument changes nothing.
    configure("alterAllLevelShotCounts\t3");
    configure("alterAllLevelShotCounts\t-2");
    EXPECT_EQ(driver->globalShotsChange, -2);
    configure("alterAllLevelShotCounts\t1.5");
    EXPECT_EQ(driver->globalShotsChange, -2);
    // The line names the argument as it came.
    EXPECT_EQ(log->count("[LevelController] Altering all level shot counts by 1.5"), 1);
    // Spending a move that is not there is refused.
    driver->MovesLeft = 0;
    EXPECT_FALSE(driver->UpdateMovesLeft(1));
    EXPECT_EQ(driver->MovesLeft, 0);
}

TEST_F(BollerinTest, LevelConfigSetsWeightsAndShotCounts) {
    auto shots = [this](const char* name) {
        return levels->levelTemplates[levels->templateIndex(name)]
            ->getComponent<LevelInfo>()
            ->shotsAllowed;
    };
    auto weight = [](const char* name) {
        LootDropTable* table =
            LootDropTableController::instance().table(LevelController::kWeightTable);
        int sum = 0;
        if (table != nullptr)
            for (const auto& e : table->entries())
                if (e.lootKey == name) sum += e.lootPoints;
        return sum;
    };
    configure("levelConfig\tLevel Hole\t5\t0");  // shot count 0 keeps the level's own
    EXPECT_EQ(weight("level hole"), 5);
    EXPECT_EQ(shots("Level Hole"), 3);
    configure("levelConfig\tLevel Hole\t7\t6");  // weights add up, the later count wins
    EXPECT_EQ(weight("level hole"), 12);
    EXPECT_EQ(shots("Level Hole"), 6);
    configure("levelConfig\tLEVEL WALLS\t0\t9");  // no entry, the count still set; any case
    EXPECT_EQ(weight("level walls"), 0);
    EXPECT_EQ(shots("Level Walls"), 9);
    configure("levelConfig\tLevel Paddles\tmany\t2");  // a bad weight changes nothing
    EXPECT_EQ(weight("level paddles"), 0);
    EXPECT_EQ(shots("Level Paddles"), 4);
    configure("levelConfig\tLevel Paddles\t4\tx");  // a bad count keeps the weight
    EXPECT_EQ(weight("level paddles"), 4);
    EXPECT_EQ(shots("Level Paddles"), 4);
    configure("levelConfig\tNo Such Level\t3\t3");  // matches nothing, still weighted
    EXPECT_EQ(weight("no such level"), 3);
}

TEST_F(BollerinTest, TheWeightedDrawIsBoundedAndNeverRepeatsWhenItNeedNot) {
    // No weighted name names a template: -1.
    configure("levelConfig\tNo Such Level\t3\t3");
    EXPECT_EQ(levels->GenerateLevelIndex(), -1);
    // One weighted level, being played: the draw ends and gives it again.
    configure("levelConfig\tLevel Hole\t3\t0");
    driver->CurrentLevelIndex = levels->templateIndex("Level Hole");
    EXPECT_EQ(levels->GenerateLevelIndex(), levels->templateIndex("Level Hole"));
    // Two weighted levels: never the current one.
    configure("levelConfig\tLevel Walls\t1\t0");
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(levels->GenerateLevelIndex(), levels->templateIndex("Level Walls"));
    // By name: the level, unless it is being played and no duplicate is allowed.
    EXPECT_EQ(levels->IndexForLevelName("level hole", true), levels->templateIndex("Level Hole"));
    EXPECT_EQ(levels->IndexForLevelName("Level Hole", false), levels->templateIndex("Level Walls"));
}

TEST_F(BollerinTest, APullShootsTheOtherWayByItsLengthOnTheScreensScale) {
    passTutorial();
    begin();
    playLevel("Level Walls");
    ASSERT_TRUE(input->allowedDrag);
    EXPECT_FLOAT_EQ(input->heightMultiplier, 0.5f);
    const int moves = driver->MovesLeft;
    // 70 pixels scale to 35: too short.
    sling({300.0f, 300.0f}, {300.0f, 230.0f}, 0.5f);
    EXPECT_FALSE(puck->isMoving);
    EXPECT_EQ(driver->MovesLeft, moves);
    EXPECT_FALSE(input->BallPath->TheLine->enabled());
    // 100 pixels down scale to 50: an impulse of 100 x 0.02 x 0.5 = 1 upwards, with the
    // drag-to-impulse factor at its default.
    input->PuckForceMultipler = 0.02f;
    sling({300.0f, 300.0f}, {300.0f, 200.0f}, 0.5f);
    EXPECT_TRUE(puck->isMoving);
    EXPECT_EQ(driver->MovesLeft, moves - 1);
    const Vector2 v = puck->MyPhysicsBody->velocity();
    EXPECT_NEAR(v.x, 0.0f, 1e-3f);
    EXPECT_NEAR(v.y, 1.0f / puck->MyPhysicsBody->mass(), 1e-3f);
}

TEST_F(BollerinTest, AnAutoFireTimeReleasesTheSlingAndTheTutorialClosesAfterASecond) {
    ChallengeManager* manager = ChallengeManager::instance();
    manager->setActiveChallenge(std::make_shared<Challenge>(
        "auto", std::vector<std::pair<std::string, std::string>>{{"auto fire time", "3"}},
        std::vector<std::string>{}, "key"));
    begin();
    driver->StartGame();  // the first-time level
    runFrames(60);
    ASSERT_TRUE(driver->isFTUE());
    ASSERT_TRUE(driver->ftue->FTUEContainer->activeSelf());
    int drags = 0;
    NotificationServer::instance().addObserver(observer, "PlayerBeganDrag", [&drags] { ++drags; });
    input->BeginDragAtPosition({300.0f, 400.0f});
    input->DragAtPosition({300.0f, 100.0f});
    EXPECT_EQ(drags, 1);
    runFrames(66);  // 1.1 s
    EXPECT_FALSE(driver->ftue->FTUEContainer->activeSelf());
    EXPECT_TRUE(input->isCurrentlyDragging);
    runFrames(120);  // past 3 s: the sling lets go with the pull it has
    EXPECT_FALSE(input->isCurrentlyDragging);
    EXPECT_TRUE(puck->isMoving);
    EXPECT_GT(puck->MyPhysicsBody->velocity().y, 0.0f);
    // A release before the time shoots at once; the later timer finds no drag.
    puck->ForceStopPuck(true);
    input->BeginDragAtPosition({300.0f, 400.0f});
    input->DragAtPosition({300.0f, 100.0f});
    input->DragDidEnd();
    puck->ForceStopPuck(true);
    runFrames(200);
    EXPECT_FALSE(puck->isMoving);
}

TEST_F(BollerinTest, EveryReleaseEndsTheDragAndAClickMeasuresNoDrag) {
    passTutorial();
    begin();
    playLevel("Level Walls");
    const int moves = driver->MovesLeft;
    // A fast gesture, then a click with no drag event: the click does not repeat it.
    sling({100.0f, 400.0f}, {100.0f, 100.0f}, 0.25f);
    puck->ForceStopPuck(true);
    input->BeginDragAtPosition({300.0f, 300.0f});
    runFrames(5);
    input->DragDidEnd();
    EXPECT_EQ(driver->MovesLeft, moves - 1);
    // A release while input is off ends the drag; the next press starts a new one.
    input->BeginDragAtPosition({100.0f, 100.0f});
    DragInput::SetAllowedDrag(false);
    input->DragDidEnd();
    EXPECT_FALSE(input->isCurrentlyDragging);
    DragInput::SetAllowedDrag(true);
    input->BeginDragAtPosition({200.0f, 200.0f});
    EXPECT_TRUE(input->isCurrentlyDragging);
    EXPECT_EQ(input->dragStartPosition, Vector2(200.0f, 200.0f));
    input->DragDidEnd();
    // No press is taken while no shot is left.
    driver->MovesLeft = 0;
    input->BeginDragAtPosition({100.0f, 100.0f});
    EXPECT_FALSE(input->isCurrentlyDragging);
}

TEST_F(BollerinTest, TheLastShotSlowsDownAfterTwoSecondsAndTheFailPanelFollowsTheStop) {
    passTutorial();
    begin();
    playLevel("Level Walls");
    driver->MovesLeft = 1;
    sling({250.0f, 300.0f}, {250.0f, 100.0f}, 0.1f);  // an impulse of 2 along y
    ASSERT_EQ(driver->MovesLeft, 0);
    ASSERT_TRUE(puck->isMoving);
    // Keep the shot going: no drag, so only the cap can stop it.
    puck->MyPhysicsBody->setDrag(0.0f);
    runFrames(114);  // 1.9 s
    EXPECT_FLOAT_EQ(puck->MaxVelocity, puck->storedMaxVelocity);
    runFrames(66);  // 3.0 s: about one second of slowdown at 2 a second
    EXPECT_NEAR(puck->MaxVelocity, puck->storedMaxVelocity - 2.0f, 0.1f);
    ASSERT_TRUE(runUntil([this] { return !puck->isMoving; }, 60 * 20));
    EXPECT_FALSE(MenuController::panelIsShowing("GameFailed"));
    runFrames(40);
    EXPECT_TRUE(MenuController::panelIsShowing("GameFailed"));
    EXPECT_EQ(errorLines(), 0);
}

TEST_F(BollerinTest, StarsOfALostShotComeBackOnceInTheirOwnLevel) {
    passTutorial();
    begin();
    playLevel("Level Moving Spike");
    ASSERT_EQ(driver->StarsRequired, 3);
    const int stars = storage()->TotalStarCount();
    const int coins = storage()->CoinCount();
    sling({250.0f, 400.0f}, {250.0f, 100.0f}, 0.25f);
    std::vector<PickupObject*> taken = pickups(PickupType::Star);
    taken[0]->onTriggerEnter2D(puckCollider());
    taken[1]->onTriggerEnter2D(puckCollider());
    EXPECT_EQ(driver->StarsRequired, 1);
    EXPECT_EQ(storage()->TotalStarCount(), stars + 2);
    EXPECT_EQ(driver->pickupsThisShot.size(), 2u);
    // The spike twice in the same shot (a moving spike entering the stopped puck again).
    NotificationServer::instance().postNotification("HitSpike");
    NotificationServer::instance().postNotification("HitSpike");
    EXPECT_TRUE(puck->isFallingOrBursting());
    runFrames(65);
    EXPECT_EQ(driver->StarsRequired, 3);
    EXPECT_EQ(storage()->TotalStarCount(), stars);
    EXPECT_EQ(pickups(PickupType::Star).size(), 3u);
    EXPECT_EQ(storage()->CoinCount(), coins);
    // The puck is back where the shot began, and input is on again.
    runFrames(60);
    EXPECT_FALSE(puck->isFallingOrBursting());
    EXPECT_TRUE(input->allowedDrag);
    EXPECT_EQ(errorLines(), 0);
}

TEST_F(BollerinTest, StarsAreNotRestoredIntoAPassedLevel) {
    passTutorial();
    configure("levelConfig\tLevel Hole\t1\t0");
    configure("levelConfig\tLevel Walls\t1\t0");
    begin();
    playLevel("Level Two Stars");
    const int stars = storage()->TotalStarCount();
    sling({250.0f, 400.0f}, {250.0f, 100.0f}, 0.25f);
    for (PickupObject* p : pickups(PickupType::Star)) p->onTriggerEnter2D(puckCollider());
    EXPECT_EQ(driver->StarsRequired, 0);
    // A hole that passes the level at once, as a challenge's winning hole does.
    NotificationServer::instance().postNotification("FellInHole");
    driver->LevelFinished();
    runFrames(70);
    EXPECT_EQ(storage()->TotalStarCount(), stars + 2);
    EXPECT_EQ(log->count("belonged to a previous level"), 2);
}

TEST_F(BollerinTest, ABoardResetPutsThePlayfieldBackAndKeepsOnlyTheFirstBorderSet) {
    passTutorial();
    configure("levelConfig\tLevel Hole\t1\t0");
    configure("levelConfig\tLevel Walls\t1\t0");
    begin();
    int calls = 0;
    driver->ResetBoard([&calls] { ++calls; }, true, false);
    EXPECT_EQ(calls, 1);  // nothing scrolled: at once
    playLevel("Level Walls");
    driver->LevelFinished();
    runFrames(70);
    ASSERT_EQ(driver->borderSets.size(), 2u);
    driver->ResetBoard([&calls] { ++calls; }, true, false);
    EXPECT_EQ(calls, 1);
    runFrames(1);
    EXPECT_EQ(calls, 2);  // on the next frame
    EXPECT_NEAR(driver->Playfield->transform()->position().y, 0.0f, 1e-5f);
    runFrames(1);
    EXPECT_EQ(driver->borderSets.size(), 1u);
    EXPECT_EQ(driver->LevelsCompleted, 0);
    EXPECT_EQ(driver->CurrentLevelIndex, -1);
    // A reset during the scroll stops it where it is and puts the playfield back.
    playLevel("Level Walls");
    driver->LevelFinished();
    runFrames(20);
    driver->ResetBoard(nullptr, true, true);
    EXPECT_FALSE(driver->transitioningBetweenLevels);
    runFrames(70);
    EXPECT_NEAR(driver->Playfield->transform()->position().y, 0.0f, 1e-5f);
    EXPECT_EQ(driver->CurrentLevelIndex, -1);
}

TEST_F(BollerinTest, TheGateOpensOnTheLastStarAndAHoleOrFinishActsOnThePuckOnly) {
    passTutorial();
    begin();
    playLevel("Level Two Stars");
    Gate* gate = driver->currentLevel->getComponentInChildren<Gate>(true);
    ASSERT_NE(gate, nullptr);
    EXPECT_TRUE(gate->gameObject()->activeSelf());
    std::vector<PickupObject*> stars = pickups(PickupType::Star);
    // Something that is not the puck takes nothing.
    GameObject* other = createObject("Other");
    auto* otherCollider = other->addComponent<engine::CircleCollider2D>();
    stars[0]->onTriggerEnter2D(otherCollider);
    EXPECT_EQ(driver->StarsRequired, 2);
    stars[0]->onTriggerEnter2D(puckCollider());
    EXPECT_TRUE(gate->gameObject()->activeSelf());
    stars[1]->onTriggerEnter2D(puckCollider());
    EXPECT_FALSE(gate->gameObject()->activeSelf());
    // The finish passes the level for the puck only.
    LevelFinishTrigger* finish = driver->currentLevel->getComponentInChildren<LevelFinishTrigger>();
    finish->onTriggerEnter2D(otherCollider);
    EXPECT_EQ(driver->LevelsCompleted, 0);
    finish->onTriggerEnter2D(puckCollider());
    EXPECT_EQ(driver->LevelsCompleted, 1);
}

// ---- menus, the game-failed panel, challenges and displays ----

// With the boot scene's sound manager, every sound key the game posts reaches a voice of
// the audio layer with its own clip, and the game's music key starts a looping track.
class BollerinSoundTest : public BollerinTest {
  protected:
    void addBootObjects() override {
        SoundScene::build(scene());
        runFrames(1);
        sound = engine::findObjectOfType<SoundController>();
        ASSERT_NE(sound, nullptr);
        sound->bootstrap();
    }
    SoundController* sound = nullptr;
};

TEST_F(BollerinSoundTest, EverySoundKeyReachesAVoiceWithItsClipAndTheMusicLoops) {
    const std::vector<std::pair<std::string, std::string>> keys = {
        {"Bollerin_CoinPickup", "bollerin_coinpickup"},
        {"Bollerin_StarPickup", "bollerin_starpickup"},
        {"Bollerin_FellInHole", "bollerin_fellinhole"},
        {"Bollerin_HitPaddle", "bollerin_hitpaddle"},
        {"Bollerin_HitWall", "bollerin_hitwall"},
        {"Bollerin_HitSpike", "bollerin_hitspike"},
        {"Bollerin_LevelPass", "bollerin_levelpass"},
        {"Bollerin_LevelFail", "bollerin_levelfail"},
    };
    for (const auto& [key, file] : keys) {
        NotificationServer::instance().postNotification("PlaySoundKeyNotification",
                                                        engine::Value(key));
        const AudioSourceController* voice = nullptr;
        for (const auto& v : sound->effectSources) {
            if (v && v->isPlaying() && v->CurrentKey() == StringExtensions::ToLowerInvariant(key))
                voice = v.get();
        }
        ASSERT_NE(voice, nullptr) << key;
        ASSERT_TRUE(voice->mySource && voice->mySource->clip()) << key;
        EXPECT_NE(voice->mySource->clip()->name().find(file), std::string::npos)
            << key << " plays " << voice->mySource->clip()->name();
        EXPECT_GT(voice->mySource->clip()->length(), 0.02f) << key;
    }
    // The round's start asks for the game's music, which plays looped.
    begin();
    runFrames(120);
    const AudioSourceController* music = sound->musicController.get();
    ASSERT_NE(music, nullptr);
    EXPECT_EQ(music->CurrentKey(), "music_bollerin");
    ASSERT_TRUE(music->mySource && music->mySource->clip());
    EXPECT_TRUE(music->mySource->isPlaying());
    EXPECT_TRUE(music->mySource->loop());
    EXPECT_EQ(errorLines(), 0);
}

class BollerinPanelsTest : public BollerinTest {
  protected:
    void SetUp() override {
        BollerinTest::SetUp();
        InternetReachability::internetIsAvailable = true;
        passTutorial();
        configure("levelConfig\tLevel Hole\t1\t0");
        configure("levelConfig\tLevel Walls\t1\t0");
        begin();
        runFrames(30);
        menu = engine::findObjectOfType<MainMenuUI>(true);
        failed = engine::findObjectOfType<GameFailedUI>(true);
        ASSERT_NE(menu, nullptr);
        ASSERT_NE(failed, nullptr);
    }
    void TearDown() override {
        InternetReachability::internetIsAvailable = false;
        BollerinTest::TearDown();
    }
    // The round's last shot stops with no move left: the panel follows 0.5 s later.
    void runOutOfMoves() {
        driver->MovesLeft = 0;
        puck->ForceStopPuck(true);
        runFrames(60);
    }
    // A challenge started as the shell's description panel starts it.
    void startChallenge(std::vector<std::pair<std::string, std::string>> conditions,
                        std::vector<std::string> levelNames) {
        auto challenge =
            std::make_shared<Challenge>("challenge " + std::to_string(++started),
                                        std::move(conditions), std::move(levelNames), "key");
        ChallengeManager::instance()->setActiveChallenge(challenge);
        NotificationServer& bus = NotificationServer::instance();
        bus.postNotification("StartChallenge");
        bus.postNotification("ForceInstantBoardReset", engine::Value(true));
        bus.postNotification("StartChallengeRound");
        active = challenge;
        runFrames(60);
    }
    MainMenuUI* menu = nullptr;
    GameFailedUI* failed = nullptr;
    std::shared_ptr<Challenge> active;
    int started = 0;
};

TEST_F(BollerinPanelsTest, TheMenuLeavesOnceAndShareAndLeaderboardsReactUntilThen) {
    menu->ShareButtonWasPressed();
    menu->LeaderboardButtonWasPressed();
    EXPECT_EQ(log->count("[MainMenuUI] Share button was pressed."), 1);
    EXPECT_EQ(log->count("[MainMenuUI] Leaderboard button was pressed."), 1);
    menu->PlayButtonWasPressed();
    const int level = driver->CurrentLevelIndex;
    ASSERT_GE(level, 0);
    menu->PlayButtonWasPressed();
    menu->OptionsButtonWasPressed();
    menu->ChallengesButtonWasPressed();
    menu->ShareButtonWasPressed();
    menu->LeaderboardButtonWasPressed();
    EXPECT_EQ(driver->CurrentLevelIndex, level);
    EXPECT_FALSE(MenuController::panelIsShowing("OptionsMenu"));
    EXPECT_FALSE(MenuController::panelIsShowing("ChallengesPanel"));
    EXPECT_EQ(log->count("[MainMenuUI] Share button was pressed."), 1);
    EXPECT_EQ(log->count("[MainMenuUI] Leaderboard button was pressed."), 1);
    runFrames(30);
    EXPECT_TRUE(MenuController::panelIsShowing("GameView"));
}

TEST_F(BollerinPanelsTest, APlayThatStartsNoLevelLeavesTheMenuUsable) {
    LootDropTableController::instance().clearLootTable(LevelController::kWeightTable);
    menu->PlayButtonWasPressed();
    EXPECT_FALSE(driver->currentLevel);
    EXPECT_FALSE(menu->buttonWasPressed);
    EXPECT_EQ(log->count("[MainMenuUI] Play started no level"), 1);
    menu->CreditsButtonWasPressed();
    runFrames(30);
    EXPECT_TRUE(MenuController::panelIsShowing("CreditsPanel"));
}

TEST_F(BollerinPanelsTest, TheBannerIsChosenByContinueCoinsFeedAndSwitch) {
    auto* feed = createObject("MoreGames")->addComponent<MoreGamesController>();
    struct Case {
        bool continueLeft;
        int coins;
        int threshold;
        bool feedHasGames;
        bool bannerSwitchedOff;
        const char* banner;  // "continue", "doubler", "mailing", "either"
    } cases[] = {
        {true, 5, 3, true, false, "continue"},   // the continue first, whatever else holds
        {false, 3, 3, true, false, "doubler"},   // coins at the threshold
        {false, 2, 3, false, false, "mailing"},  // one below, an empty feed
        {false, 2, 3, true, false, "either"},    // half the choices go to the feed's banner
        {false, 2, 3, true, true, "mailing"},    // unless its switch is off
    };
    for (const Case& c : cases) {
        driver->ContinueAvailable = c.continueLeft;
        driver->CoinDoublerAvailable = true;
        storage()->ResetCoinCountThisPlaythrough();
        storage()->UpdateCoinCountThisPlaythrough(c.coins);
        EnvironmentController::addEnvironmentValueForKey(std::to_string(c.threshold),
                                                         "coinDoublerThreshold");
        EnvironmentController::addEnvironmentValueForKey(c.bannerSwitchedOff ? "true" : "false",
                                                         "DisableMoreGamesBanner");
        EnvironmentController::clearCache();
        feed->enabledInBuild = true;
        feed->contentLoaded = true;
        feed->gameData.assign(c.feedHasGames ? 1 : 0, GameEntity{});
        std::set<GameObject*> chosen;
        for (int i = 0; i < 40; ++i) chosen.insert(failed->getBannerToShow());
        const std::string want = c.banner;
        if (want == "either") {
            EXPECT_EQ(chosen, (std::set<GameObject*>{failed->moreGamesBanner.get(),
                                                     failed->signupForMailingListBanner.get()}));
        } else {
            GameObject* expected = want == "continue"  ? failed->continueBanner.get()
                                   : want == "doubler" ? failed->coinDoublerBanner.get()
                                                       : failed->signupForMailingListBanner.get();
            EXPECT_EQ(chosen, std::set<GameObject*>{expected}) << want << " " << c.coins;
        }
    }
}

TEST_F(BollerinPanelsTest, AContinueCountsTheLevelOnceAndTheDoublerPaysOnce) {
    menu->PlayButtonWasPressed();
    runFrames(60);
    storage()->UpdateCoinCountThisPlaythrough(4);
    const int wallet = storage()->CoinCount();
    runOutOfMoves();
    ASSERT_TRUE(MenuController::panelIsShowing("GameFailed"));
    int completions = 0;
    NotificationServer::instance().addObserver(observer, "UpdateStarUnlock",
                                               [&] { ++completions; });
    failed->DoubleCoinsAdWasCompleted(1);
    EXPECT_EQ(storage()->CoinCount(), wallet + 4);
    EXPECT_FALSE(driver->CoinDoublerAvailable);
    EXPECT_FALSE(failed->coinDoublerBanner->activeSelf());
    failed->ContinueAdWasCompleted(1);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(driver->LevelsCompleted, 1);
    EXPECT_FALSE(driver->ContinueAvailable);
    runFrames(90);
    EXPECT_FALSE(MenuController::panelIsShowing("GameFailed"));
    EXPECT_GE(driver->CurrentLevelIndex, 0);
    EXPECT_GT(driver->MovesLeft, 0);
    // The board reset of the next round offers both again.
    driver->ResetBoard(nullptr, false, true);
    EXPECT_TRUE(driver->ContinueAvailable);
    EXPECT_TRUE(driver->CoinDoublerAvailable);
}

TEST_F(BollerinPanelsTest, PlayOnTheFailedPanelResetsTheBoardOnceThenShowsTheMenu) {
    menu->PlayButtonWasPressed();
    runFrames(60);
    driver->LevelFinished();
    runFrames(70);
    runOutOfMoves();
    ASSERT_TRUE(MenuController::panelIsShowing("GameFailed"));
    int resets = 0;
    NotificationServer::instance().addObserver(
        createObject("Resets"), "LevelWasCompleted",
        [&](const engine::Value& v) { resets += v.as<int>() == 0; });
    failed->PlayButtonWasPressed();
    failed->PlayButtonWasPressed();
    EXPECT_EQ(resets, 1);
    EXPECT_FALSE(MenuController::panelIsShowing("MainMenu"));
    runFrames(40);
    EXPECT_TRUE(MenuController::panelIsShowing("MainMenu"));
    EXPECT_NEAR(driver->Playfield->transform()->position().y, 0.0f, 1e-5f);
}

TEST_F(BollerinPanelsTest, AQuitDuringTheScrollOrBeforeTheFailPanelStartsNothingOverTheMenu) {
    menu->PlayButtonWasPressed();
    runFrames(60);
    driver->LevelFinished();
    runFrames(20);
    NotificationServer::instance().postNotification("SendGameQuitAnalytics");
    NotificationServer::instance().postNotification("GameWasQuit");
    OptionsPanel::quitHandler();
    runFrames(120);
    EXPECT_FALSE(driver->currentLevel);
    EXPECT_EQ(driver->CurrentLevelIndex, -1);
    EXPECT_FALSE(driver->transitioningBetweenLevels);
    EXPECT_TRUE(MenuController::panelIsShowing("MainMenu"));
    // Quitting in the half second before the fail panel: the panel does not come.
    menu->PlayButtonWasPressed();
    runFrames(60);
    driver->MovesLeft = 0;
    puck->ForceStopPuck(true);
    NotificationServer::instance().postNotification("GameWasQuit");
    OptionsPanel::quitHandler();
    runFrames(60);
    EXPECT_FALSE(MenuController::panelIsShowing("GameFailed"));
}

TEST_F(BollerinPanelsTest, ChallengesAreWonAndLostByTheirRules) {
    // All the stars of the level in one shot: the third star wins.
    startChallenge({{"collect in one shot", "stars"}}, {"Level Moving Spike"});
    ASSERT_TRUE(driver->ChallengeMode);
    ASSERT_EQ(driver->CurrentLevelIndex, levels->templateIndex("Level Moving Spike"));
    sling({250.0f, 400.0f}, {250.0f, 100.0f}, 0.25f);
    for (PickupObject* p : pickups(PickupType::Star)) p->onTriggerEnter2D(puckCollider());
    EXPECT_TRUE(active->completed());
    EXPECT_FALSE(driver->ChallengeMode);
    runFrames(40);
    EXPECT_TRUE(MenuController::panelIsShowing("ChallengesPanel"));

    // Two of three stars and the puck stops: lost.
    startChallenge({{"collect in one shot", "stars"}}, {"Level Moving Spike"});
    sling({250.0f, 400.0f}, {250.0f, 100.0f}, 0.25f);
    std::vector<PickupObject*> stars = pickups(PickupType::Star);
    stars[0]->onTriggerEnter2D(puckCollider());
    stars[1]->onTriggerEnter2D(puckCollider());
    puck->ForceStopPuck(true);
    EXPECT_FALSE(active->completed());
    EXPECT_FALSE(driver->ChallengeMode);

    // A budget of five shots over levels of three: the moves follow the budget.
    startChallenge({{"total shots", "5"}}, {"Level Walls", "Level Hole"});
    sling({250.0f, 400.0f}, {250.0f, 100.0f}, 0.25f);
    EXPECT_EQ(driver->totalShotsRemaining, 4);
    EXPECT_EQ(driver->MovesLeft, 4);
    GameObject* movesLabel = engine::findObjectOfType<MovesLeftDisplay>(true)->gameObject();
    EXPECT_EQ(movesLabel->getComponent<MovesLeftDisplay>()->MovesLeftText->text(), "4");
    // Two named levels: the first scrolls on to the second, the second wins.
    driver->LevelFinished();
    runFrames(70);
    EXPECT_EQ(driver->CurrentLevelIndex, levels->templateIndex("Level Hole"));
    EXPECT_FALSE(active->completed());
    driver->LevelFinished();
    EXPECT_TRUE(active->completed());
    EXPECT_FALSE(driver->ChallengeMode);
    const std::string key =
        EnvironmentController::gamePrefix() + "_" + active->name + " challenge complete";
    EXPECT_TRUE(GameStateController::playerBoolForKey(key, false));

    // Quitting inside a challenge goes back to the challenges, outside it to the menu.
    runFrames(60);
    startChallenge({}, {"Level Walls"});
    NotificationServer::instance().postNotification("GameWasQuit");
    OptionsPanel::quitHandler();
    EXPECT_FALSE(driver->ChallengeMode);
    runFrames(40);
    EXPECT_TRUE(MenuController::panelIsShowing("ChallengesPanel"));
}

TEST_F(BollerinPanelsTest, TheDisplaysFollowTheRound) {
    menu->PlayButtonWasPressed();
    runFrames(60);
    auto* stars = engine::findObjectOfType<StarsRequiredDisplay>(true);
    auto* toggle = engine::findObjectOfType<LevelsBouncesIndicatorToggle>(true);
    auto* countdown = engine::findObjectOfType<CountdownDisplay>(true);
    auto* time = engine::findObjectOfType<TimeLimitDisplay>(true);
    // Stars hide at 0 and come back with a count.
    NotificationServer::instance().postNotification("StarsRequiredChanged", engine::Value(0));
    EXPECT_FALSE(stars->gameObject()->activeSelf());
    NotificationServer::instance().postNotification("StarsRequiredChanged", engine::Value(2));
    EXPECT_TRUE(stars->gameObject()->activeSelf());
    EXPECT_EQ(stars->StarsRequiredText->text(), "2");
    // The bounce budget replaces the levels count; a budget of 0 does not.
    EXPECT_TRUE(toggle->levelsCompletedDisplay->gameObject()->activeSelf());
    startChallenge({{"maximum bounces", "6"}, {"time limit", "90"}, {"auto fire time", "2.5"}},
                   {"Level Walls"});
    EXPECT_TRUE(toggle->bouncesRemainingDisplay->gameObject()->activeSelf());
    EXPECT_FALSE(toggle->levelsCompletedDisplay->gameObject()->activeSelf());
    EXPECT_EQ(toggle->bouncesRemainingDisplay->BouncesRemainingText->text(), "6");
    // The countdown runs down to 0.00 and stays; the time limit shows minutes and seconds.
    countdown->panelWillMoveIn();
    time->panelWillMoveIn();
    puck->failAtTime = engine::Time::time() + 90.5f;
    runFrames(1);
    EXPECT_EQ(time->timeLimitText->text(), "01:30");
    countdown->BeginCountingDown();
    runFrames(180);
    EXPECT_EQ(countdown->countdownText->text(), "0.00");
    // A limit run out during a scroll shows 00:00, not a negative time.
    driver->transitioningBetweenLevels = true;
    puck->failAtTime = engine::Time::time() - 1.5f;
    runFrames(1);
    EXPECT_EQ(time->timeLimitText->text(), "00:00");
    driver->transitioningBetweenLevels = false;
    NotificationServer::instance().postNotification("StopChallenge");
    EXPECT_TRUE(toggle->levelsCompletedDisplay->gameObject()->activeSelf());
}

// ---- drawn in a window ----

class BollerinWindowTest : public ::testsupport::WindowFixture<BollerinTest> {
  protected:
    static bool near(engine::Color32 a, engine::Color32 b) {
        return std::abs(a.r - b.r) <= 12 && std::abs(a.g - b.g) <= 12 && std::abs(a.b - b.b) <= 12;
    }
};

TEST_F(BollerinWindowTest, ALevelInPlayShowsTheBoardThePuckAndTheStars) {
    passTutorial();
    begin();
    playLevel("Level Two Stars");
    engine::Camera* camera = input->GameCamera.get();
    ASSERT_NE(camera, nullptr);
    const std::vector<std::uint8_t> picture = cameraPicture(*camera, 3);
    ASSERT_EQ(picture.size(), static_cast<std::size_t>(kWidth * kHeight * 4));
    if (const char* keep = std::getenv("PUCK_KEEP_SHOT"))
        engine::Png::writeAtomically(std::string(keep) + "_bollerin.png", kWidth, kHeight, picture);
    const Vector3 at = puck->transform()->position();
    // The puck's coloured ring, the stars, a wall and the background around them.
    EXPECT_TRUE(near(pixelAt(picture, *camera, at + Vector3(0.26f, 0.0f, 0.0f)), kPuckRing));
    for (PickupObject* star : pickups(PickupType::Star))
        EXPECT_TRUE(near(pixelAt(picture, *camera, star->transform()->position()),
                         engine::Color32(0xF1, 0xC4, 0x0F, 255)));
    EXPECT_TRUE(near(pixelAt(picture, *camera, Vector3(-5.4f, 0.0f, 0.0f)),
                     engine::Color32(engine::Color(0.55f, 0.78f, 0.92f, 1.0f))));
    EXPECT_TRUE(near(pixelAt(picture, *camera, Vector3(2.0f, -4.0f, 0.0f)), kBoard));
}

class BollerinWindowMenuTest : public ::testsupport::WindowFixture<BollerinPanelsTest> {
  protected:
    // The share of sampled pixels of the drawn frame near the colour.
    float share(const engine::Color& colour) {
        runFrames(2);
        std::vector<std::uint8_t> rgba;
        int w = 0, h = 0;
        EXPECT_TRUE(system_->readFramePixels(rgba, w, h));
        if (const char* keep = std::getenv("PUCK_KEEP_SHOT"))
            engine::Png::writeAtomically(std::string(keep) + "_bollerin_menu.png", w, h, rgba);
        const engine::Color32 c(colour);
        int near = 0, total = 0;
        for (std::size_t i = 0; i + 3 < rgba.size(); i += 4 * 7) {
            ++total;
            near += std::abs(rgba[i] - c.r) <= 8 && std::abs(rgba[i + 1] - c.g) <= 8 &&
                            std::abs(rgba[i + 2] - c.b) <= 8
                        ? 1
                        : 0;
        }
        return total > 0 ? static_cast<float>(near) / static_cast<float>(total) : 0.0f;
    }
};

TEST_F(BollerinWindowMenuTest, TheMainMenuIsDrawnWithItsButtons) {
    ASSERT_TRUE(MenuController::panelIsShowing("MainMenu"));
    // The panel's body and the orange buttons fill the screen.
    EXPECT_GT(share(engine::Color(0.12f, 0.20f, 0.30f, 1.0f)), 0.3f);
    EXPECT_GT(share(SceneBuilding::kButtonColor), 0.08f);
}

}  // namespace
}  // namespace Bollerin
