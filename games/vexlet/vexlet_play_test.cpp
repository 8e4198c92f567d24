// The spline puzzle played end to end for ten minutes of game time at the fixture's fixed
// step: a seeded player presses the menus' buttons and taps the track through the input
// queue that the window fills. It taps while the paddle is inside the window, misses on
// purpose now and then, buys the continue, plays the challenges, and goes back to the
// menu after each game over.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <string>

#include "engine/core/preferences.h"
#include "framework/core/config/environment_controller.h"
#include "framework/core/events/notification_server.h"
#include "framework/core/state/per_game_storage.h"
#include "framework/presentation/panels/close_button.h"
#include "games/vexlet/vexlet_panels.h"
#include "games/vexlet/vexlet_test_support.h"
#include "shell/challenges/challenge_manager.h"
#include "shell/challenges/challenge_panels.h"

namespace Vexlet {
namespace {

// Adds nothing to the boot fixture; it only gives this test a suite of its own.
class VexletPlayTest : public VexletBootFixture<> {};

// Each turn of the loop looks at which panel is up, makes one choice a player could make and
// counts it. The totals are compared at the end with what the game stored.
TEST_F(VexletPlayTest, TenMinutesOfSeededPlayThroughTheInputPath) {
    // The game and the player draw from separate generators, so an extra choice by the player does
    // not shift the game's own random sequence.
    harness().seedRandom(5);
    std::mt19937 player(17);  // the player's own choices
    const std::string prefix = EnvironmentController::gamePrefix();
    std::set<std::string> wonChallenges;
    NotificationServer::instance().addObserver(scenes().activeScene()->createObject("Recorder"),
                                               "challengeCompleted",
                                               [&](const engine::Value& challenge) {
                                                   if (const auto* c = challenge.as<Challenge*>())
                                                       wonChallenges.insert(c->name);
                                               });

    int coinHits = 0;
    int hits = 0;
    int misses = 0;
    int gameOvers = 0;
    int continues = 0;
    int challengesStarted = 0;
    int best = 0;
    bool tutorialSeen = false;
    bool missThisPass = false;  // the player means to miss the current window
    bool wasInside = false;
    // 60 frames a second for 600 seconds, 36,000 in all. Some turns run 30 frames at once, so the
    // loop may end slightly past that.
    const int frames = 60 * 600;
    while (frame() < frames) {
        if (MenuController::panelIsShowing("GameOver")) {
            runFrames(30);  // the panel moves in
            ++gameOvers;
            // Read before a button is pressed, while the score still belongs to the round that
            // just ended.
            best = std::max(best, driver->Score());
            auto* over = engine::findObjectOfType<GameOverUI>();
            if (over->continueBanner->activeSelf()) {
                ++continues;
                pressIn(over->continueBanner.get(), "Button");
            } else {
                press("GameOver", "PlayButton");
            }
            continue;
        }
        if (MenuController::panelIsShowing("ChallengesPanel") &&
            !MenuController::panelIsShowing("ChallengeDescriptionPanel")) {
            runFrames(30);
            // Only buttons that are visible and whose challenge is not yet completed are
            // candidates.
            std::vector<ChallengeButton*> open;
            for (ChallengeButton* b : engine::findObjectsOfType<ChallengeButton>()) {
                if (b->gameObject()->activeInHierarchy() && b->challenge &&
                    !b->challenge->completed())
                    open.push_back(b);
            }
            // Two remainders out of three start a challenge: a draw of 7 starts one, a draw of 9
            // closes the panel. With no open challenge nothing is drawn and the panel is closed.
            if (!open.empty() && player() % 3 != 0) {
                click(open[player() % open.size()]->gameObject());
                runFrames(30);
                press("ChallengeDescriptionPanel", "StartButton");
                ++challengesStarted;
            } else if (CloseButton* close = CloseButton::instance()) {
                click(close->closeButton.get());
                runFrames(30);
            }
            continue;
        }
        if (engine::GameObject* play = button("MainMenu", "PlayButton")) {
            engine::GameObject* challenges = button("MainMenu", "ChallengesButton");
            // The button is missing or hidden until the tutorial is complete, so the first
            // sessions go through Play.
            if (challenges != nullptr && player() % 3 == 0) {
                click(challenges);
            } else {
                click(play);
            }
            runFrames(30);
            continue;
        }
        Puzzle* p = puzzle();
        if (MenuController::panelIsShowing("GameView") && p != nullptr &&
            p->gameObject()->activeInHierarchy() && !p->missed) {
            if (!p->started) {
                // Now and then the space key instead of a click.
                if (player() % 4 == 0) {
                    key(engine::KeyCode::Space);
                } else {
                    tapTrack();
                }
                continue;
            }
            // Decided once, on the frame the paddle enters the window, with a chance of one in 14.
            // Drawing on every frame inside would make a miss far more likely the longer the
            // paddle stays.
            if (p->insideTarget && !wasInside) missThisPass = player() % 14 == 0;
            wasInside = p->insideTarget;
            if (MenuController::panelIsShowing("FTUEOverlay")) tutorialSeen = true;
            if (p->insideTarget && !missThisPass) {
                // The target type is read before the tap, because a hit can move the puzzle on to
                // its next target.
                if (p->currentTargetType == TargetType::Coin) ++coinHits;
                ++hits;
                // Makes the next window count as a new entry even if the paddle is already inside
                // it on the next turn.
                wasInside = false;
                tapTrack();
                if (hits == 1) {
                    // The very first hit must complete the tutorial and save that.
                    EXPECT_EQ(engine::Preferences::getString(prefix + "_FTUEComplete"), "yes");
                }
                continue;
            }
            // A planned miss waits until the paddle has left the window, then taps at a random
            // frame. If the next window comes first, the choice is drawn again.
            if (!p->insideTarget && missThisPass && player() % 20 == 0) {
                ++misses;
                missThisPass = false;
                tapTrack();
                continue;
            }
        }
        // Nothing to press on this turn, so one frame passes and the paddle moves on.
        runFrames(1);
        if (HasFatalFailure()) return;
    }

    GameSpecificStorage* storage = GameSpecificStorage::instance();
    EXPECT_TRUE(tutorialSeen);
    EXPECT_GE(hits, 50);
    EXPECT_GE(misses, 3);
    EXPECT_GE(gameOvers, 2);
    EXPECT_EQ(continues, 1) << "one continue per scene load";
    EXPECT_GE(challengesStarted, 2);
    EXPECT_GT(coinHits, 0);
    // The player never takes the coin doubler, so the total is exactly the coin hits times the
    // configured value: 4 hits worth 5 each would be 20.
    EXPECT_EQ(storage->CoinCount(),
              coinHits * EnvironmentController::intForKey("coins for coin target"));
    EXPECT_EQ(storage->HighScore(), best);
    // Each challenge announced as completed must also have been saved under its own name.
    for (const std::string& name : wonChallenges) {
        EXPECT_TRUE(GameStateController::playerBoolForKey(
            prefix + "_" + name + " challenge complete", false))
            << name;
    }
    EXPECT_EQ(errorLines(), std::vector<std::string>{});
}

}  // namespace
}  // namespace Vexlet
