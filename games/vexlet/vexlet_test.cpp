// The spline puzzle booted in single-game mode and played through the input queue: the
// round's state machine, challenges, panels and the rules on hand-computed values.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "engine/core/preferences.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/math/mathf.h"
#include "framework/core/commands/command_dispatch.h"
#include "framework/core/config/environment_controller.h"
#include "framework/core/events/notification_server.h"
#include "framework/core/state/per_game_storage.h"
#include "framework/presentation/options/options_panel.h"
#include "framework/presentation/spline/bezier_spline_mesh.h"
#include "framework/services/analytics/fernlot_analytics_controller.h"
#include "games/vexlet/puzzle_setup.h"
#include "games/vexlet/vexlet_panels.h"
#include "games/vexlet/vexlet_test_support.h"
#include "shell/challenges/challenge_manager.h"
#include "shell/challenges/challenge_panels.h"

namespace Vexlet {
namespace {

using Event = FernlotAnalyticsController::Event;

// Adds listeners for three notifications to the booted game, so a test can check what was
// broadcast as well as the state of the driver and the panels. The helpers that assert return only
// from themselves on failure, so callers wrap them in ASSERT_NO_FATAL_FAILURE to stop the test as
// well.
class VexletGameTest : public VexletBootFixture<> {
  protected:
    void SetUp() override {
        VexletBootFixture<>::SetUp();
        // A failed assertion in the base leaves only the base's SetUp; without this check the
        // lines below would use a scene that may not have booted.
        if (HasFatalFailure()) return;
        NotificationServer& bus = NotificationServer::instance();
        recorder = scenes().activeScene()->createObject("Recorder");
        bus.addObserver(recorder, "SessionDidEnd", [this] { ++sessionEnds; });
        bus.addObserver(recorder, "PlaySoundKeyNotification", [this](const engine::Value& key) {
            sounds.push_back(key.as<std::string>());
        });
        bus.addObserver(recorder, "challengeCompleted", [this] { ++completions; });
    }

    static std::string prefix() { return EnvironmentController::gamePrefix(); }
    // Has to run before play(): while this preference is unset, the round stops time under the
    // tutorial overlay when the paddle reaches the window, which would upset the waits and taps of
    // the other tests.
    static void completeTutorial() {
        engine::Preferences::setString(prefix() + "_FTUEComplete", "yes");
    }
    GameSpecificStorage* storage() { return GameSpecificStorage::instance(); }

    void play() {
        ASSERT_NO_FATAL_FAILURE(press("MainMenu", "PlayButton"));
        ASSERT_TRUE(MenuController::panelIsShowing("GameView"));
        ASSERT_NE(puzzle(), nullptr);
    }
    // Starts the waiting level, then taps once the paddle is inside the window.
    void hitOnce() {
        // A waiting level's first tap only sets the paddle moving, and waitUntilInside() needs a
        // started puzzle, so without this tap the wait would run out.
        if (!puzzle()->started) tapTrack();
        ASSERT_TRUE(waitUntilInside());
        tapTrack();
    }
    void missOnce() {
        if (!puzzle()->started) tapTrack();
        // A tap while the paddle is in the window would count as a hit, so this waits for it to
        // leave. The frames after the tap let the panels that a miss brings up finish moving.
        ASSERT_TRUE(waitUntilOutside());
        tapTrack();
        runFrames(30);
    }
    // Gives null when no challenge has the name; startChallenge() asserts on that before it opens
    // the panel.
    std::shared_ptr<Challenge> challenge(std::string_view name) {
        for (const auto& c : ChallengeManager::instance()->challenges) {
            if (c->name == name) return c;
        }
        return nullptr;
    }
    // Starts a challenge from its description panel's start button.
    void startChallenge(std::string_view name) {
        // The preview is a static, not an argument of showUI(), so it is set before the panel
        // appears and its start button is pressed.
        ChallengeDescriptionUI::previewedChallenge = challenge(name);
        ASSERT_NE(ChallengeDescriptionUI::previewedChallenge, nullptr) << name;
        MenuController::hideUI("MainMenu");
        MenuController::showUI("ChallengeDescriptionPanel");
        runFrames(30);
        ASSERT_NO_FATAL_FAILURE(press("ChallengeDescriptionPanel", "StartButton"));
        ASSERT_TRUE(driver->ChallengeMode);
    }
    // Counts 60 frames to a second, rounds up and adds one so that the span is passed and not just
    // reached: 2.0 seconds become 121 frames.
    void runSeconds(float seconds) { runFrames(static_cast<int>(std::ceil(seconds * 60.0f)) + 1); }

    engine::GameObject* recorder = nullptr;
    int sessionEnds = 0;
    int completions = 0;
    // Sound keys in the order they were posted, so back() is the latest one.
    std::vector<std::string> sounds;
};

TEST_F(VexletGameTest, TheRulesGiveTheHandComputedValues) {
    // "level increase segments" 2|5|9|14: the hits each level needs, by score.
    const std::vector<std::pair<int, int>> needs = {{0, 1}, {1, 1}, {2, 2},  {4, 2},  {5, 3},
                                                    {8, 3}, {9, 4}, {13, 4}, {14, 5}, {40, 5}};
    // The need is one hit plus one for each threshold at or below the score: 8 has passed 2 and 5
    // and needs 3, while 9 has passed a third threshold and needs 4. The pairs stand on both sides
    // of every step, and 40 shows that the need stays at 5 after the last.
    for (const auto& [score, hits] : needs)
        EXPECT_EQ(driver->getTargetCountForLevel(score), hits) << score;

    // The paddle's speed swing: at 0.4, "variable speed" 2 gives 0.2 to 0.8; with "faster
    // paddle" 1.5, 0.3 to 1.2. sin(T) is -1 at 3 pi / 2 and 1 at pi / 2.
    const float low = 1.5f * engine::Mathf::PI, high = 0.5f * engine::Mathf::PI;
    // The swing runs from the speed divided by the variable factor to the speed times it: 0.4 / 2
    // = 0.2 and 0.4 * 2 = 0.8. The faster factor then scales both ends, and -1 leaves a modifier
    // out.
    EXPECT_NEAR(Puzzle::paddleSpeed(0.4f, 2.0f, -1.0f, low), 0.2f, 1e-5f);
    EXPECT_NEAR(Puzzle::paddleSpeed(0.4f, 2.0f, -1.0f, high), 0.8f, 1e-5f);
    EXPECT_NEAR(Puzzle::paddleSpeed(0.4f, 2.0f, 1.5f, low), 0.3f, 1e-5f);
    EXPECT_NEAR(Puzzle::paddleSpeed(0.4f, 2.0f, 1.5f, high), 1.2f, 1e-5f);
    // With both modifiers at -1 the speed no longer depends on the time and stays at its base
    // value.
    EXPECT_FLOAT_EQ(Puzzle::paddleSpeed(0.4f, -1.0f, -1.0f, 1.0f), 0.4f);

    // The phasing fade: opaque at the cycle's start, transparent around its middle.
    Paddle paddle;
    EXPECT_FLOAT_EQ(paddle.phasingTint(0.0f).a, 1.0f);
    EXPECT_NEAR(paddle.phasingTint(1.0f).a, 0.5f, 1e-5f);  // p = 0.5
    EXPECT_FLOAT_EQ(paddle.phasingTint(2.4f).a, 0.0f);     // p = 1.2, k = 1
    // 4.8 is twice the 2.4 at which the paddle was fully transparent, so the fade has come round
    // to opaque again.
    EXPECT_NEAR(paddle.phasingTint(4.8f).a, 1.0f, 1e-5f);

    // Both clocks of the displays.
    EXPECT_EQ(TimeLimitDisplay::clockText(90), "01:30");
    EXPECT_EQ(TimeLimitDisplay::clockText(5), "00:05");
    // Integer division and remainder round towards zero, so a negative time carries its sign in
    // both parts: -157 is -2 minutes and -37 seconds.
    EXPECT_EQ(TimeLimitDisplay::clockText(-157), "-02:-37");

    // Colour texts.
    using Setup = PuzzleSetupController;
    const engine::Color32 magenta(255, 0, 255, 255);
    EXPECT_EQ(Setup::GetColourValue("255,128,0"), engine::Color32(255, 128, 0, 255));
    EXPECT_EQ(Setup::GetColourValue(" 255 , 128 ,0 "), engine::Color32(255, 128, 0, 255));
    // A component above 255 is cut to 255 and logged, but the colour is still used; magenta is
    // kept for texts without exactly three values.
    EXPECT_EQ(Setup::GetColourValue("300,0,0"), engine::Color32(255, 0, 0, 255));
    EXPECT_EQ(log->count("[PuzzleSetupController] Colour value was invalid: 300,0,0"), 1);
    EXPECT_EQ(Setup::GetColourValue("10,20"), magenta);
    EXPECT_EQ(Setup::GetColourValue("10,20,30,40"), magenta);
    EXPECT_EQ(Setup::GetColourValue(std::nullopt), magenta);
    // One line each for the text with two values, the one with four and the absent one.
    EXPECT_EQ(log->count("[PuzzleSetupController] Colour did not have correct number of values: "),
              3);
}

TEST_F(VexletGameTest, PuzzleLinesEnableByNameInAnyCaseAndKeepTheirOwnTuningOnBadValues) {
    PuzzleSetupController* setup = PuzzleSetupController::instance();
    ASSERT_NE(setup, nullptr);
    const std::size_t before = driver->puzzles.size();
    Puzzle* swoop = nullptr;
    // The master list also holds puzzles that are not enabled, which is why Swoop is looked up
    // here and not in the driver's list.
    for (const auto& p : setup->puzzleMasterList) {
        if (p->gameObject()->name() == "Swoop") swoop = p.get();
    }
    ASSERT_NE(swoop, nullptr);
    const float speed = swoop->paddleMoveSpeed;
    // The tab-separated fields after the name are the enabled flag, the paddle speed and the least
    // distance between targets. Neither -1 nor a word is usable tuning, so the speed set on the
    // puzzle itself has to survive.
    CommandDispatch::execute("puzzleConfig\tSwoop\tyes\t-1\tword");
    EXPECT_EQ(driver->puzzles.size(), before + 1) << "a capitalised name enables its puzzle";
    EXPECT_FLOAT_EQ(swoop->paddleMoveSpeed, speed);
    CommandDispatch::execute("puzzleConfig\tSWOOP\tyes\t0.9\t0.3");
    EXPECT_FLOAT_EQ(swoop->paddleMoveSpeed, 0.9f);
    EXPECT_FLOAT_EQ(swoop->minimumDistanceBetweenTargets, 0.3f);
    CommandDispatch::execute("puzzleConfig\tswoop\tno\t0.5");
    CommandDispatch::execute("puzzleConfig\tnowhere\tyes");
    // Two more than at the start: each of the two yes lines added an entry, while the no line and
    // the unknown name added none.
    EXPECT_EQ(driver->puzzles.size(), before + 2);
    EXPECT_EQ(log->count("[PuzzleSetupController] Could not find puzzle nowhere"), 1);
}

TEST_F(VexletGameTest, ASessionRunsFromPlayThroughHitsAndLevelsToTheMissThatEndsIt) {
    completeTutorial();
    ASSERT_NO_FATAL_FAILURE(play());
    // The level counts as started as soon as the game view opens, but the game is in progress only
    // from the first tap on the track.
    EXPECT_EQ(events(Event::LEVEL_START), 1);
    EXPECT_FALSE(driver->gameInProgress);
    // The window is 0.65 world units either side of the target, in parameter units.
    EXPECT_NEAR(puzzle()->windowHalfWidth(), 0.65f / puzzle()->spline->GetWorldSpaceLength(0.01f),
                1e-5f);
    EXPECT_GE(puzzle()->partialSplineStart, 0.0f);
    EXPECT_LE(puzzle()->partialSplineEnd, 1.0f);

    // The first tap only starts the paddle.
    tapTrack();
    EXPECT_TRUE(puzzle()->started);
    EXPECT_TRUE(driver->gameInProgress);
    EXPECT_FALSE(puzzle()->missed);

    // Score 0 needs one hit: the level completes, the score goes up, the next puzzle waits.
    ASSERT_NO_FATAL_FAILURE(hitOnce());
    EXPECT_EQ(driver->Score(), 1);
    EXPECT_EQ(events(Event::LEVEL_COMPLETE), 1);
    for (const auto& e : analytics->events()) {
        if (e.name != Event::LEVEL_COMPLETE) continue;
        // The score from before the increase, and the level's name.
        ASSERT_NE(e.data.find("score"), nullptr);
        EXPECT_EQ(e.data.find("score")->as<std::string>(), "0");
        ASSERT_NE(e.data.find("level_name"), nullptr);
    }
    ASSERT_NE(puzzle(), nullptr);
    // The active puzzle is now the one for the next level, which waits for its own first tap; the
    // count of remaining targets still reads 0 while it waits.
    EXPECT_FALSE(puzzle()->started);
    EXPECT_EQ(driver->targetsRemainingInThisLevel, 0);
    EXPECT_EQ(engine::findObjectOfType<GameScoreDisplay>()->ScoreText->text(), "1");

    // A tap outside the window ends the session with the game-over panel.
    ASSERT_NO_FATAL_FAILURE(missOnce());
    EXPECT_TRUE(MenuController::panelIsShowing("GameOver"));
    EXPECT_EQ(sessionEnds, 1);
    EXPECT_EQ(storage()->HighScore(), 1);
    EXPECT_EQ(engine::findObjectOfType<GameOverUI>()->yourScoreText->text(), "1");
    // Ending the session switches off every puzzle in the driver's list, not just the one that was
    // played.
    for (const auto& p : driver->puzzles) EXPECT_FALSE(p->gameObject()->activeSelf());

    // Play leads back to the menu.
    ASSERT_NO_FATAL_FAILURE(press("GameOver", "PlayButton"));
    EXPECT_TRUE(MenuController::panelIsShowing("MainMenu"));
    EXPECT_EQ(events(Event::GAME_RESTART), 1);
    EXPECT_EQ(errorLines(), std::vector<std::string>{});
}

TEST_F(VexletGameTest, TheContinueIsOfferedOnceAndResumesTheSameScore) {
    completeTutorial();
    ASSERT_NO_FATAL_FAILURE(play());
    ASSERT_NO_FATAL_FAILURE(hitOnce());
    ASSERT_NO_FATAL_FAILURE(missOnce());
    auto* over = engine::findObjectOfType<GameOverUI>();
    // The fixture makes this offer possible: its advertising service has a video ready, and the
    // last rewarded video is set far enough in the past.
    ASSERT_TRUE(over->continueBanner->activeSelf());
    EXPECT_EQ(events(Event::CONTINUE_OFFER), 1);
    ASSERT_NO_FATAL_FAILURE(pressIn(over->continueBanner.get(), "Button"));
    EXPECT_FALSE(driver->ContinueAvailable);
    EXPECT_TRUE(MenuController::panelIsShowing("GameView"));
    EXPECT_EQ(events(Event::CONTINUE_COMPLETE), 1);
    EXPECT_EQ(events(Event::ROUND_CONTINUE), 1);
    ASSERT_NE(puzzle(), nullptr);
    EXPECT_TRUE(puzzle()->gameObject()->activeSelf());
    // The miss had switched the puzzle off. The continue brings it back in the waiting state, so
    // the player has to tap once more before the paddle moves, and the score is untouched.
    EXPECT_FALSE(puzzle()->started);
    EXPECT_EQ(driver->Score(), 1);

    ASSERT_NO_FATAL_FAILURE(missOnce());
    ASSERT_TRUE(MenuController::panelIsShowing("GameOver"));
    EXPECT_FALSE(over->continueBanner->activeSelf()) << "one continue per scene load";
    // Still the one offer from the first miss: a banner that is not shown logs no offer.
    EXPECT_EQ(events(Event::CONTINUE_OFFER), 1);
}

TEST_F(VexletGameTest, TheCoinDoublerIsOfferedUntilItIsUsedAndPaysThePlaythroughOnce) {
    completeTutorial();
    // With the continue already spent, the game-over panel is free to offer the coin doubler
    // instead.
    driver->ContinueAvailable = false;
    storage()->UpdateCoinCountThisPlaythrough(4);
    // Read after the playthrough's coins are set, so that the later comparison measures only what
    // the doubler pays: 4 coins on top.
    const int wallet = storage()->CoinCount();
    ASSERT_NO_FATAL_FAILURE(play());
    ASSERT_NO_FATAL_FAILURE(missOnce());
    auto* over = engine::findObjectOfType<GameOverUI>();
    ASSERT_TRUE(over->coinDoublerBanner->activeSelf());
    EXPECT_EQ(over->coinDoublerBanner->getComponentInChildren<engine::Text>()->text(),
              "Double your 4 coins");
    ASSERT_NO_FATAL_FAILURE(pressIn(over->coinDoublerBanner.get(), "Button"));
    EXPECT_FALSE(driver->CoinDoublerAvailable);
    EXPECT_EQ(storage()->CoinCount(), wallet + 4);
    EXPECT_FALSE(over->coinDoublerBanner->activeSelf());

    // A second session in the same scene load: the doubler stays spent, the next banner takes its
    // place and the wallet does not change again.
    ASSERT_NO_FATAL_FAILURE(press("GameOver", "PlayButton"));
    ASSERT_NO_FATAL_FAILURE(play());
    ASSERT_NO_FATAL_FAILURE(missOnce());
    EXPECT_FALSE(over->coinDoublerBanner->activeSelf());
    EXPECT_TRUE(over->signupForMailingListBanner->activeSelf()) << "the feed is empty";
    EXPECT_EQ(storage()->CoinCount(), wallet + 4);
}

TEST_F(VexletGameTest, PlayPressedTwiceBeforeTheMenuMovesStartsOneSession) {
    completeTutorial();
    engine::GameObject* playButton = button("MainMenu", "PlayButton");
    ASSERT_NE(playButton, nullptr);
    // Taken before the first press, so that both clicks land on the same spot even if the menu has
    // begun to move. Down and up get a frame each, which puts the second click only two frames
    // after the first.
    const engine::Vector2 at = centre(playButton);
    for (int i = 0; i < 2; ++i) {
        engine::Input::queueEvent(engine::InputEvent::mouseDown(at));
        runFrames(1);
        engine::Input::queueEvent(engine::InputEvent::mouseUp(at));
        runFrames(1);
    }
    runFrames(30);
    EXPECT_EQ(events(Event::LEVEL_START), 1);
    EXPECT_EQ(events(Event::ROUND_START), 1);
}

TEST_F(VexletGameTest, ANameThatMatchesNoPuzzleStartsNothingAndShowsTheMenu) {
    completeTutorial();
    driver->startNewSession("nowhere");
    runFrames(30);
    EXPECT_EQ(puzzle(), nullptr);
    EXPECT_TRUE(MenuController::panelIsShowing("MainMenu"));
    EXPECT_EQ(events(Event::LEVEL_START), 0);
    EXPECT_EQ(log->count("[PlaytimeOverseer] No puzzle to play: none is named 'nowhere'"), 1);
}

TEST_F(VexletGameTest, ATargetDrawnBeyondAnEndStaysOnTheTrackWithAWindowThatCanBeHit) {
    completeTutorial();
    ASSERT_NO_FATAL_FAILURE(play());
    Puzzle* p = puzzle();
    // Drops the lines logged while booting and starting, so the check at the end sees only what
    // the draws logged.
    log->clear();
    // Targets are drawn at random, so one draw proves little. The starting values are set again on
    // every pass because each draw replaces the target.
    for (int i = 0; i < 50; ++i) {
        // Moving towards 0 from a target near 1: the range lies above 0.95, beyond the end.
        p->currentTargetPoint = 0.9f;
        p->currentlyMovingPositively = false;
        p->minimumDistanceBetweenTargets = 0.2f;
        p->SetNewTargetPoint();
        ASSERT_GE(p->currentTargetPoint, 0.0f);
        ASSERT_LE(p->currentTargetPoint, 1.0f);
        // Strictly less, since a window squeezed to zero width at the track's end could never be
        // hit.
        ASSERT_LT(p->partialSplineStart, p->partialSplineEnd);
    }
    EXPECT_EQ(errorLines(), std::vector<std::string>{});
}

TEST_F(VexletGameTest, TheFirstHitCompletesTheTutorialThatHeldThePaddleInTheWindow) {
    auto* menu = engine::findObjectOfType<MainMenuUI>();
    EXPECT_FALSE(menu->challengesButton->activeSelf());
    ASSERT_NO_FATAL_FAILURE(play());
    // completeTutorial() is left out on purpose, so the first puzzle has to be one that is marked
    // as fit for the tutorial.
    EXPECT_TRUE(puzzle()->includeAsOptionForTutorial);
    tapTrack();
    ASSERT_TRUE(runUntil([] { return MenuController::panelIsShowing("FTUEOverlay"); }, 1200));
    EXPECT_EQ(engine::Time::timeScale(), 0.0f);
    const float held = puzzle()->currentPaddlePoint;
    runFrames(20);
    // Compared exactly: with the time scale at 0 the paddle must not move at all, although frames
    // still run and input is still read.
    EXPECT_EQ(puzzle()->currentPaddlePoint, held);
    EXPECT_TRUE(puzzle()->insideTarget);
    // The tap is taken as a hit on the held paddle: it scores, stores the finished tutorial and
    // lets time run again.
    tapTrack();
    runFrames(30);
    EXPECT_EQ(engine::Preferences::getString(prefix() + "_FTUEComplete"), "yes");
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
    EXPECT_FALSE(MenuController::panelIsShowing("FTUEOverlay"));
    EXPECT_EQ(driver->Score(), 1);
}

TEST_F(VexletGameTest, SpaceTapsAndEscapeOpensTheOptionsInTheirInGameForm) {
    completeTutorial();
    ASSERT_NO_FATAL_FAILURE(play());
    key(engine::KeyCode::Space);
    EXPECT_TRUE(puzzle()->started);
    ASSERT_TRUE(waitUntilInside());
    key(engine::KeyCode::Space);
    EXPECT_EQ(driver->Score(), 1);
    key(engine::KeyCode::Escape);
    runFrames(30);
    EXPECT_TRUE(MenuController::panelIsShowing(OptionsPanel::kPanelName));
    EXPECT_EQ(engine::Time::timeScale(), 0.0f);
    // Space does nothing while the options are up; their close leads back into the game.
    key(engine::KeyCode::Space);
    // The hit above left the next puzzle waiting, so a Space that got through the options would
    // have started it.
    EXPECT_FALSE(puzzle()->started);
    ASSERT_NO_FATAL_FAILURE(press(OptionsPanel::kPanelName, "CloseOptions"));
    EXPECT_TRUE(MenuController::panelIsShowing("GameView"));
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
}

TEST_F(VexletGameTest, AChallengeOfTwoPuzzlesIsWonByCompletingBoth) {
    completeTutorial();
    ASSERT_NO_FATAL_FAILURE(startChallenge("steady hands"));  // hit targets 3: arc, wave
    ASSERT_EQ(puzzle()->gameObject()->name(), "Arc");
    // Only the first pass needs a starting tap. The third hit completes Arc, and Wave takes over
    // as a waiting puzzle with index 1.
    for (int i = 0; i < 3; ++i) ASSERT_NO_FATAL_FAILURE(hitOnce());
    ASSERT_EQ(puzzle()->gameObject()->name(), "Wave");
    EXPECT_EQ(driver->currentChallengeLevelIndex, 1);
    for (int i = 0; i < 3; ++i) ASSERT_NO_FATAL_FAILURE(hitOnce());
    runFrames(30);
    EXPECT_FALSE(driver->ChallengeMode);
    EXPECT_TRUE(MenuController::panelIsShowing("ChallengesPanel"));
    EXPECT_TRUE(challenge("steady hands")->completed());
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(events(Event::CHALLENGE_COMPLETE), 1);
    // Hits in a challenge count towards its levels only and leave the session's score alone.
    EXPECT_EQ(driver->Score(), 0);
}

TEST_F(VexletGameTest, AMissFailsAChallengeAndShowsTheChallengesNotTheGameOver) {
    completeTutorial();
    ASSERT_NO_FATAL_FAILURE(startChallenge("quick draw"));
    ASSERT_NO_FATAL_FAILURE(missOnce());
    EXPECT_FALSE(driver->ChallengeMode);
    EXPECT_TRUE(MenuController::panelIsShowing("ChallengesPanel"));
    EXPECT_FALSE(MenuController::panelIsShowing("GameOver"));
    EXPECT_EQ(events(Event::CHALLENGE_FAIL), 1);
    // A failed challenge does not count as the end of a session, so SessionDidEnd is not posted.
    EXPECT_EQ(sessionEnds, 0);
    EXPECT_FALSE(challenge("quick draw")->completed());
}

TEST_F(VexletGameTest, TheTimeLimitFailsAChallengeAndItsDisplayCountsDown) {
    completeTutorial();
    ASSERT_NO_FATAL_FAILURE(startChallenge("against the clock"));  // 40 seconds
    auto* display = engine::findObjectOfType<TimeLimitDisplay>();
    ASSERT_TRUE(display->timeLimitText->gameObject()->activeSelf());
    EXPECT_EQ(display->timeLimitText->text(), "00:40");
    tapTrack();
    runSeconds(10.0f);
    // A little over 10 seconds have passed, because runSeconds() adds a frame, so about 29.98 are
    // left and the clock cuts the fraction off.
    EXPECT_EQ(display->timeLimitText->text(), "00:29");
    // Brings the total to just over 41 seconds, past the limit of 40. No tap is made, so only the
    // time limit can fail the challenge.
    runSeconds(31.0f);
    EXPECT_FALSE(driver->ChallengeMode);
    EXPECT_TRUE(MenuController::panelIsShowing("ChallengesPanel"));
    EXPECT_EQ(events(Event::CHALLENGE_FAIL), 1);
    ASSERT_FALSE(sounds.empty());
    EXPECT_EQ(sounds.back(), "Vexlet_LevelFail");
}

TEST_F(VexletGameTest, SurvivingWinsAChallengeOnceAndAQuitLeavesNoDeadlineBehind) {
    completeTutorial();
    // Quit after two seconds of a twelve-and-a-half-second survival.
    ASSERT_NO_FATAL_FAILURE(startChallenge("hold on"));
    tapTrack();
    runSeconds(2.0f);
    auto* countdown = engine::findObjectOfType<CountdownDisplay>();
    EXPECT_TRUE(countdown->countingDown);
    // 12.5 minus 2 leaves 10.5; the tolerance of 0.05 covers about three frames, for the extra one
    // of runSeconds() and those of the tap.
    EXPECT_NEAR(countdown->countdownTime, 10.5f, 0.05f);
    // The options are not open here, so the search has to include inactive objects, and the quit
    // is called directly instead of pressed.
    auto* options = engine::findObjectOfType<OptionsPanel>(true);
    ASSERT_NE(options, nullptr);
    options->quitWasPressed();
    runFrames(30);
    EXPECT_FALSE(driver->ChallengeMode);
    EXPECT_TRUE(MenuController::panelIsShowing("ChallengesPanel"));
    EXPECT_EQ(events(Event::QUIT_TO_MENU), 1);
    // -1 stands for no deadline. A time left over from the quit round would already have passed
    // when the puzzle is next played, and would win it at once.
    for (const auto& p : driver->puzzles) EXPECT_EQ(p->winAtTime, -1.0f);

    // Well past the old deadline, the same challenge starts afresh: it is not won at once.
    runSeconds(15.0f);
    ASSERT_NO_FATAL_FAILURE(startChallenge("hold on"));
    tapTrack();
    runSeconds(1.0f);
    EXPECT_TRUE(driver->ChallengeMode);
    EXPECT_EQ(completions, 0);
    // Together with the second before it this makes 13 seconds, past the 12.5 that have to be
    // survived.
    runSeconds(12.0f);
    EXPECT_FALSE(driver->ChallengeMode);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(events(Event::CHALLENGE_COMPLETE), 1) << "logged once";
    EXPECT_TRUE(challenge("hold on")->completed());
    EXPECT_EQ(sounds.back(), "Vexlet_LevelPass");
}

TEST_F(VexletGameTest, ThePickerStartsASessionOnThePressedPuzzle) {
    completeTutorial();
    MenuController::hideUI("MainMenu");
    MenuController::showUI("DevOptionsPanel");
    runFrames(30);
    ASSERT_NO_FATAL_FAILURE(press("DevOptionsPanel", "PickPuzzleButton"));
    ASSERT_TRUE(MenuController::panelIsShowing("PickPuzzle"));
    // The picker names its buttons after the puzzles, and the press leads straight into the game
    // view without the menu's Play.
    ASSERT_NO_FATAL_FAILURE(press("PickPuzzle", "Wave"));
    ASSERT_NE(puzzle(), nullptr);
    EXPECT_EQ(puzzle()->gameObject()->name(), "Wave");
    EXPECT_TRUE(MenuController::panelIsShowing("GameView"));
    EXPECT_EQ(events(Event::LEVEL_START), 1);
}

}  // namespace
}  // namespace Vexlet
