// The hammer game played end to end for ten minutes of game time, unpaced, at a fixed step
// of 1/64 s: a seeded player presses the panels' buttons and holds and lets go of the mouse
// button or a key through the input queue that the window fills. It swings out when
// zombies come near, now and then on a whim, and after a while of each round lets one
// through. The test scores every round itself from the hits it saw, and checks that the
// stored best is the best of those rounds.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "engine/core/preferences.h"
#include "engine/core/random.h"
#include "games/mallowcrag/mallowcrag_test_support.h"

namespace Mallowcrag {
namespace {

class MallowcragPlayTest : public MallowcragBootFixture<> {
  protected:
    void beforeBoot() override {
        harness().setStep(1.0 / 64.0);
        engine::Time::setFixedDeltaTime(1.0 / 64.0);
    }
};

// The round's score as the test counts it: each hit scores its multiplier, which rises by
// one up to 5 while hits keep within the combo window of the hit before. The window runs
// 2.5 s (160 frames); its last value goes out a frame later and it closes in the frame
// after that, after the physics step: a hit up to 162 frames after the one before keeps
// the combo.
int scoreOf(const std::vector<std::int64_t>& hitFrames) {
    constexpr std::int64_t kWindowFrames = 160 + 2;
    int score = 0;
    int multiplier = 0;
    std::int64_t last = -1000000;
    for (std::int64_t f : hitFrames) {
        if (f - last > kWindowFrames) multiplier = 0;
        multiplier = std::min(multiplier + 1, 5);
        score += multiplier;
        last = f;
    }
    return score;
}

TEST_F(MallowcragPlayTest, TenMinutesOfSeededPlayThroughTheInputPath) {
    harness().seedRandom(7);
    std::mt19937 choices(23);  // the player's own choices
    NotificationLog notes({"ScoreEvent", "PlayerDied"});

    std::vector<int> roundScores;
    std::vector<std::int64_t> hits;  // frames of this round's hits
    std::size_t seen = 0;            // notes read so far
    bool held = false;
    bool withKey = false;
    bool inRound = false;
    std::int64_t giveUpAt = 0;
    int homes = 0, replays = 0, keyHolds = 0, maxShown = 0, comboRounds = 0;

    auto letGo = [&] {
        if (!held) return;
        engine::Input::queueEvent(withKey ? engine::InputEvent::keyUp(engine::KeyCode::Space)
                                          : engine::InputEvent::mouseUp(floorPoint()));
        held = false;
    };
    auto holdDown = [&] {
        if (held) return;
        withKey = choices() % 4 == 0;
        keyHolds += withKey ? 1 : 0;
        engine::Input::queueEvent(withKey ? engine::InputEvent::keyDown(engine::KeyCode::Space)
                                          : engine::InputEvent::mouseDown(floorPoint()));
        held = true;
    };

    const std::int64_t end = frame() + 64 * 600;
    while (frame() < end) {
        // What the game said since the last look.
        for (; seen < notes.entries.size(); ++seen) {
            const NotificationLog::Entry& e = notes.entries[seen];
            if (e.name == "ScoreEvent") {
                EXPECT_TRUE(inRound) << "a hit outside a round, frame " << e.frame;
                hits.push_back(e.frame);
            } else if (e.name == "PlayerDied") {
                ASSERT_TRUE(inRound) << "a second death, frame " << e.frame;
                inRound = false;
                roundScores.push_back(scoreOf(hits));
                comboRounds += roundScores.back() > static_cast<int>(hits.size()) ? 1 : 0;
                // The round's score as the game recorded it.
                EXPECT_EQ(HighScoreTracker::instance()->lastRegisteredScore, roundScores.back())
                    << "round " << roundScores.size() << " with " << hits.size()
                    << " hits: " << [&] {
                           std::string gaps;
                           for (std::size_t i = 1; i < hits.size(); ++i)
                               gaps += std::to_string(hits[i] - hits[i - 1]) + " ";
                           return gaps;
                       }();
                hits.clear();
            }
        }
        if (!inRound && MenuController::panelIsShowing("GameOverPanel")) {
            letGo();
            if (const GameOverPanel* over = engine::findObjectOfType<GameOverPanel>()) {
                EXPECT_EQ(over->scoreText->text(), GameOverPanel::scoreLine(roundScores.back()));
            }
            runFrames(40 + static_cast<int>(choices() % 40));
            if (choices() % 3 == 0) {
                ++homes;
                press("GameOverPanel", "HomeButton");
            } else {
                ++replays;
                press("GameOverPanel", "ReplayButton");
                runFrames(2);
                inRound = true;
                giveUpAt = frame() + 64 * (15 + static_cast<int>(choices() % 60));
            }
            continue;
        }
        if (!inRound && button("StartPanel", "PlayButton") != nullptr) {
            runFrames(10 + static_cast<int>(choices() % 30));
            press("StartPanel", "PlayButton");
            inRound = true;
            giveUpAt = frame() + 64 * (15 + static_cast<int>(choices() % 60));
            continue;
        }
        if (inRound && GameplayManager::currentState() == RoundState::Playing) {
            maxShown = std::max(maxShown, static_cast<int>(shownZombies().size()));
            if (frame() >= giveUpAt) {
                letGo();
            } else if (frame() % 8 == 0) {
                // It lets the walkers gather and swings out when two are near, or one
                // comes close.
                float nearest = 1e9f;
                int near = 0;
                for (Zombie* z : shownZombies()) {
                    if (z->isDead || !z->isMoving) continue;
                    const float d = z->transform()->position().magnitude();
                    nearest = std::min(nearest, d);
                    near += d < 3.6f ? 1 : 0;
                }
                if (near >= 2 || nearest < 3.0f || choices() % 9 == 0) {
                    holdDown();
                } else if (choices() % 2 == 0) {
                    letGo();
                }
            }
        }
        runFrames(1);
        if (HasFatalFailure()) return;
    }
    letGo();
    runFrames(1);

    int totalHits = 0;
    for (const NotificationLog::Entry& e : notes.entries)
        totalHits += e.name == "ScoreEvent" ? 1 : 0;
    ASSERT_GE(roundScores.size(), 4u);
    const int best = *std::max_element(roundScores.begin(), roundScores.end());
    EXPECT_EQ(engine::Preferences::getInt("HSKey", -1), best);
    EXPECT_GT(best, 20);
    EXPECT_GE(comboRounds, 2) << "rounds with hits in a row";
    EXPECT_GT(totalHits, 100);
    EXPECT_GE(homes, 1);
    EXPECT_GE(replays, 1);
    EXPECT_GT(keyHolds, 0);
    // Zombies are reused: the list grows only to the most shown at once.
    EXPECT_LE(static_cast<int>(spawner->spawnedZombies.size()), maxShown + 1);
    EXPECT_EQ(errorLines(), std::vector<std::string>{});
    RecordProperty("rounds", static_cast<int>(roundScores.size()));
    RecordProperty("best", best);
    std::string scores;
    for (int s : roundScores) scores += std::to_string(s) + " ";
    std::cout << "[play] rounds " << roundScores.size() << ", hits " << totalHits << ", scores "
              << scores << "\n";
}

}  // namespace
}  // namespace Mallowcrag
