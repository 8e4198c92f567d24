// The hammer game booted into its scene: the screens and their moves (start, playing, game
// over, home, replay), what each step loads and unloads, and the guards against a death
// reached twice and buttons pressed twice.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/preferences.h"
#include "games/mallowcrag/mallowcrag_test_support.h"

namespace Mallowcrag {
namespace {

class MallowcragRoundTest : public MallowcragBootFixture<> {
  protected:
    void play() {
        press("StartPanel", "PlayButton");
        runFrames(2);
    }
    // Puts a shown zombie onto the figure, so that the next physics step kills it.
    void walkOntoFigure(Zombie* zombie) {
        zombie->transform()->setPosition(player->transform()->position());
        zombie->isMoving = true;
    }
    // A shown zombie that can still reach the figure, or none.
    Zombie* livingZombie() {
        for (Zombie* z : shownZombies()) {
            if (!z->isDead) return z;
        }
        return nullptr;
    }
    // Frames until the round ends by a zombie sent onto the figure.
    void dieNow() {
        ASSERT_TRUE(runUntil([this] { return livingZombie() != nullptr; }, 600));
        walkOntoFigure(livingZombie());
        ASSERT_TRUE(runUntil([] { return MenuController::panelIsShowing("GameOverPanel"); }, 60));
        runFrames(2);
    }
};

// A level-load step that writes down when it runs.
class RecordingStep : public LeveLoader {
    ENGINE_COMPONENT(Mallowcrag, RecordingStep)

  public:
    std::vector<std::string>* calls = nullptr;
    std::string label;
    void LoadLevel() override { calls->push_back("load " + label); }
    void UnloadLevel() override { calls->push_back("unload " + label); }
};

// The steps load by ascending priority, whatever order they stand in the scene, and Home
// and Replay unload them in the same order; Replay loads again one frame later.
TEST_F(MallowcragRoundTest, StepsLoadAndUnloadInAscendingPriority) {
    std::vector<std::string> calls;
    for (const auto& [label, priority] :
         {std::pair{"late", 7}, std::pair{"first", -3}, std::pair{"middle", 1}}) {
        auto* step = engine::GameObject::create(label)->addComponent<RecordingStep>();
        step->calls = &calls;
        step->label = label;
        step->priority = priority;
    }
    play();
    EXPECT_EQ(calls, (std::vector<std::string>{"load first", "load middle", "load late"}));
    ASSERT_EQ(GameplayManager::instance()->levelLoaders.size(), 5u);
    int last = -1000;
    for (const auto& step : GameplayManager::instance()->levelLoaders) {
        EXPECT_GE(step->priority, last);
        last = step->priority;
    }
    calls.clear();
    dieNow();
    press("GameOverPanel", "ReplayButton");
    EXPECT_EQ(calls, (std::vector<std::string>{"unload first", "unload middle", "unload late"}));
    runFrames(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"unload first", "unload middle", "unload late",
                                               "load first", "load middle", "load late"}));
    calls.clear();
    dieNow();
    press("GameOverPanel", "HomeButton");
    EXPECT_EQ(calls, (std::vector<std::string>{"unload first", "unload middle", "unload late"}));
}

TEST_F(MallowcragRoundTest, StartPlayDieHomeAndReplayMoveBetweenTheThreeScreens) {
    // The start screen: nothing loaded, the figure still with its logo, the focus camera live.
    EXPECT_GE(linesWith("LET THE GAMES BEGIN!"), 1);
    EXPECT_EQ(MenuController::mainGroup(), "StartPanel");
    EXPECT_FALSE(player->isRotating);
    EXPECT_TRUE(player->logo->activeSelf());
    EXPECT_FALSE(hammer->hammerHead->gameObject()->activeSelf());
    EXPECT_FALSE(gameplayCameraLive());
    EXPECT_TRUE(shownZombies().empty());

    NotificationLog notes({"PlayerDied", "PlaySoundKeyNotification", "ScoreEvent"});
    // "PlayerDied" comes before the game-over panel, so that the score is recorded first.
    bool overShownAtDeath = true;
    NotificationServer::instance().addObserver(
        engine::GameObject::create("DeathWatch"), "PlayerDied",
        [&] { overShownAtDeath = MenuController::panelIsShowing("GameOverPanel"); });
    play();
    EXPECT_TRUE(MenuController::panelIsShowing("GameplayPanel"));
    EXPECT_FALSE(MenuController::panelIsShowing("StartPanel"));
    EXPECT_EQ(GameplayManager::currentState(), RoundState::Playing);
    EXPECT_TRUE(player->isRotating);
    EXPECT_FALSE(player->logo->activeSelf());
    EXPECT_TRUE(hammer->isPlaying);
    EXPECT_TRUE(hammer->hammerHead->gameObject()->activeSelf());
    EXPECT_TRUE(gameplayCameraLive());
    EXPECT_EQ(shownZombies().size(), 1u) << "the first zombie comes at once";
    EXPECT_EQ(spawner->spawnCount, 1);

    dieNow();
    EXPECT_EQ(GameplayManager::currentState(), RoundState::GameOver);
    EXPECT_TRUE(MenuController::panelIsShowing("GameOverPanel"));
    EXPECT_FALSE(MenuController::panelIsShowing("GameplayPanel"));
    EXPECT_FALSE(gameplayCameraLive());
    EXPECT_EQ(notes.count("PlayerDied"), 1);
    EXPECT_FALSE(overShownAtDeath);
    EXPECT_EQ(notes.count("PlaySoundKeyNotification", "Player-Death"), 1);
    GameOverPanel* shown = engine::findObjectOfType<GameOverPanel>();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->scoreText->text(), "Score: 0");
    EXPECT_TRUE(shown->highScoreIndicator->enabled()) << "a first round of 0 ties the best";
    // Frozen: the figure, the hammer and every zombie stay where they are.
    EXPECT_FALSE(player->isRotating);
    EXPECT_FALSE(hammer->isPlaying);
    EXPECT_FALSE(hammer->hammerHead->getComponent<engine::Collider>()->enabled());
    for (Zombie* z : shownZombies()) {
        EXPECT_TRUE(z->isDead);
        EXPECT_FALSE(z->collider->enabled());
    }
    const engine::Quaternion frozen = player->transform()->rotation();
    const int spawned = spawner->spawnCount;
    runFrames(300);
    EXPECT_EQ(player->transform()->rotation(), frozen);
    EXPECT_EQ(spawner->spawnCount, spawned) << "the spawner stopped";

    // Home: every step unloaded, back at the start screen with the focus camera.
    press("GameOverPanel", "HomeButton");
    runFrames(2);
    EXPECT_EQ(GameplayManager::currentState(), RoundState::Start);
    EXPECT_TRUE(MenuController::panelIsShowing("StartPanel"));
    EXPECT_TRUE(shownZombies().empty());
    EXPECT_TRUE(player->logo->activeSelf());
    EXPECT_FALSE(hammer->hammerHead->gameObject()->activeSelf());
    EXPECT_FALSE(gameplayCameraLive());
    for (const auto& link : hammer->hammerLinks) EXPECT_FALSE(link->gameObject()->activeSelf());

    // Replay: unloaded at once, loaded again one frame later.
    play();
    dieNow();
    ASSERT_EQ(GameplayManager::currentState(), RoundState::GameOver);
    GameOverPanel* over = engine::findObjectOfType<GameOverPanel>();
    ASSERT_NE(over, nullptr);
    over->ReplayButtonPressed();
    EXPECT_EQ(GameplayManager::currentState(), RoundState::Reloading);
    EXPECT_TRUE(shownZombies().empty());
    EXPECT_FALSE(player->isRotating);
    runFrames(1);
    EXPECT_EQ(GameplayManager::currentState(), RoundState::Playing);
    EXPECT_TRUE(player->isRotating);
    EXPECT_FALSE(player->dying);
    EXPECT_TRUE(MenuController::panelIsShowing("GameplayPanel"));
    EXPECT_EQ(spawner->spawnCount, 1);
    EXPECT_EQ(notes.count("PlayerDied"), 2);
    EXPECT_EQ(errorLines(), std::vector<std::string>{});
}

// Two zombies reaching the figure in one physics step: one death, one sound, one game over.
TEST_F(MallowcragRoundTest, TwoZombiesArrivingInOneStepKillTheFigureOnce) {
    play();
    ASSERT_TRUE(runUntil([this] { return spawner->spawnCount >= 2; }, 600));
    ASSERT_GE(shownZombies().size(), 2u);
    NotificationLog notes({"PlayerDied", "PlaySoundKeyNotification", "ShakeShake"});
    const std::vector<Zombie*> zombies = shownZombies();
    walkOntoFigure(zombies[0]);
    walkOntoFigure(zombies[1]);
    ASSERT_TRUE(runUntil([] { return MenuController::panelIsShowing("GameOverPanel"); }, 10));
    runFrames(5);
    EXPECT_EQ(notes.count("PlayerDied"), 1);
    EXPECT_EQ(notes.count("PlaySoundKeyNotification", "Player-Death"), 1);
    EXPECT_EQ(notes.count("ShakeShake"), 1);
    EXPECT_EQ(player->routineCount(), 1u) << "one death animation";
    EXPECT_EQ(HighScoreTracker::instance()->lastRegisteredScore, 0);
    EXPECT_EQ(errorLines(), std::vector<std::string>{});
}

// Play, Replay and Home pressed again before their panel has gone, or where they do not
// belong, change nothing: one spawn loop, one registration, no error line.
TEST_F(MallowcragRoundTest, RoundButtonsPressedTwiceLoadTheRoundOnce) {
    StartPanel* start = engine::findObjectOfType<StartPanel>();
    ASSERT_NE(start, nullptr);
    start->PlayGameButtonPressed();
    start->PlayGameButtonPressed();
    runFrames(2);
    EXPECT_EQ(spawner->spawnCount, 1);
    EXPECT_EQ(spawner->routineCount(), 1u) << "one spawn loop";
    EXPECT_EQ(NotificationServer::instance().observerCount("PlayerDied"), 2u)
        << "the spawner and the score panel";

    // Home and Replay mean nothing during a round.
    GameOverPanel* over = engine::findObjectOfType<GameOverPanel>(true);
    ASSERT_NE(over, nullptr);
    over->HomeButtonPressed();
    over->ReplayButtonPressed();
    runFrames(2);
    EXPECT_EQ(GameplayManager::currentState(), RoundState::Playing);
    EXPECT_TRUE(player->isRotating);

    dieNow();
    over->ReplayButtonPressed();
    over->ReplayButtonPressed();
    over->HomeButtonPressed();
    start->PlayGameButtonPressed();
    runFrames(3);
    EXPECT_EQ(GameplayManager::currentState(), RoundState::Playing);
    EXPECT_EQ(spawner->spawnCount, 1);
    EXPECT_EQ(spawner->routineCount(), 1u);
    // The spawn rate is the single loop's: the second zombie after the first cooldown.
    const float firstWait = spawner->spawnCooldownMax;
    runFrames(static_cast<int>(firstWait * 60.0f) - 30);
    EXPECT_EQ(spawner->spawnCount, 1);
    runFrames(60);
    EXPECT_EQ(spawner->spawnCount, 2);
    EXPECT_EQ(errorLines(), std::vector<std::string>{});
}

// A load while the spawner's loop runs ends the old loop first.
TEST_F(MallowcragRoundTest, ASpawnerLoadedAgainRunsOneLoop) {
    play();
    spawner->UnloadLevel();
    spawner->LoadLevel();
    spawner->LoadLevel();  // without an unload between: the observer is refused, not the loop
    runFrames(1);
    EXPECT_EQ(spawner->routineCount(), 1u);
}

// After a replay the reused zombies take a look again and rise from below their new spot,
// with nothing left of the flight they were knocked into.
TEST_F(MallowcragRoundTest, ReusedZombiesRiseAgainWithoutTheirOldFlight) {
    play();
    ASSERT_FALSE(shownZombies().empty());
    Zombie* zombie = shownZombies().front();
    runFrames(200);  // risen and walking
    ASSERT_TRUE(zombie->isMoving);
    zombie->Hit(player->transform()->position() + engine::Vector3(0.0f, 0.5f, 0.0f), 0.0f);
    runFrames(10);
    ASSERT_GT(zombie->body->velocity().magnitude(), 5.0f);
    dieNow();
    press("GameOverPanel", "ReplayButton");
    runFrames(2);
    ASSERT_TRUE(zombie->gameObject()->activeSelf()) << "the first spawn reuses the first zombie";
    EXPECT_TRUE(zombie->body->isKinematic());
    EXPECT_EQ(zombie->body->velocity(), engine::Vector3());
    EXPECT_EQ(zombie->body->angularVelocity(), engine::Vector3());
    EXPECT_FALSE(zombie->isDead);
    EXPECT_FALSE(zombie->isMoving);
    EXPECT_NEAR(zombie->spawnPosition.magnitude(), spawner->spawnDistance, 1e-3f);
    EXPECT_LT(zombie->transform()->position().y, -1.9f + zombie->riseUpSpeed * 3.0f / 60.0f);
    const engine::Vector3 before = zombie->transform()->position();
    runFrames(30);
    EXPECT_GT(zombie->transform()->position().y, before.y) << "rising, not flying";
    EXPECT_NEAR(zombie->transform()->position().x, before.x, 1e-4f);
}

}  // namespace
}  // namespace Mallowcrag
