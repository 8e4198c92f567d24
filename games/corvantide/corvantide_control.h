#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/core/value.h"
#include "engine/math/animation_curve.h"
#include "engine/math/vector2.h"
#include "framework/core/util/singleton_behaviour.h"

namespace Corvantide {

class Enemy;
struct ShopItem;

enum class ControlMode { Direct = 0, LeftRight = 1, Circular = 2, VirtualStick = 3 };

// The tunnel shooter's entry component and round controller: boots the game, starts,
// continues and ends rounds, keeps the game clock, the score and its best values, the
// wallet, the level and its hit-point quota, and the finish targets of a challenge.
// Every per-frame component of the game asks inUnpausedGameplay() before it acts and
// reads elapsedGameTime instead of the engine's clock.
class CorvantideControl : public SingletonBehaviour<CorvantideControl> {
    ENGINE_COMPONENT(Corvantide, CorvantideControl)
    ENGINE_MESSAGES(SingletonBehaviour<CorvantideControl>, ENGINE_MESSAGE(playtimeShouldBegin),
                    ENGINE_MESSAGE(StartGame))

  public:
    CorvantideControl() = default;

    // Stored keys.
    static constexpr std::string_view kHighScoreKey = "corvantide high score";
    static constexpr std::string_view kHighLevelKey = "corvantide high level";
    static constexpr std::string_view kCoinsKey = "corvantide coins";
    static constexpr std::string_view kControlModeKey = "corvantide control mode";
    static constexpr std::string_view kShipSelectKey = "corvantide ship select";
    static constexpr std::string_view kBannerAlternatorKey = "game over more games alternator";
    static constexpr std::string_view kPostGameCycleKey = "post game ad cycle";
    static constexpr std::string_view kChallengeCycleKey = "challenge ad cycle";

    // Process-wide state. The setters store and notify; each does nothing for an
    // unchanged value.
    // The steering in force: the stored mode from the scene start on (default Circular).
    static constexpr ControlMode kDefaultControlMode = ControlMode::Circular;
    static ControlMode controlMode() { return controlMode_; }
    // The stored mode; the default, with a warning, for a value that names no mode.
    static ControlMode storedControlMode();
    static void setControlMode(ControlMode mode);
    static int playerScore() { return playerScore_; }
    static void setPlayerScore(int value);
    static int highScore() { return highScore_; }
    static void setHighScore(int value);
    static int highLevel() { return highLevel_; }
    static void setHighLevel(int value);
    static int coins() { return coins_; }
    static void setCoins(int value);
    static bool paused() { return paused_; }
    static void setPaused(bool value);
    static inline float elapsedGameTime = 0.0f;
    static inline bool inGameplay = false;
    static inline bool godMode = false;
    // A round in progress, not paused and not in a level transition.
    static bool inUnpausedGameplay();
    // Back to the values of a fresh process (tests).
    static void resetClassState();

    // Scene settings.
    std::string initialGamePanel = "StartPanel";
    engine::Ref<engine::Transform> projectileParent;
    engine::Ref<engine::Transform> explosionParent;
    engine::AnimationCurve popCurve;
    int minPointsForContinue = 0;
    int minCoinsForDoubleCoins = 0;
    float initialEnemyHPPerLevel = 10.0f;
    float additionalEnemyHPPerLevel = 5.0f;
    float levelTransitionWarningPercentage = 0.8f;
    bool preGameInterstitial = false;
    // The ships of the shop, in shop order.
    std::vector<std::shared_ptr<ShopItem>> shopItems;

    // Round state.
    int level = 1;
    float currEnemyHPPerLevel = 0.0f;
    float enemyHPKilledThisLevel = 0.0f;
    int enemiesKilledThisGame = 0;
    int coinsCollectedThisGame = 0;
    bool haveContinuedCurrentGame = false;
    float finishAfterSeconds = -1.0f;
    int finishAfterEnemyDefeats = -1;
    // The text the HUD's challenge counter shows (empty: hidden).
    std::string challengeScoreText;

    void playtimeShouldBegin();
    void StartGame();
    void FinishStartGame();
    void ContinueGame();
    void DoubleNewCoins();
    void FullGameOver();
    void QuitGame();
    // The game over panel's way back to the menu: the interstitial cycles, then the menu.
    void BackToMenuAfterGameOver();
    void OnEnemyKilled(const engine::Value& enemy);
    void PlayerDied();
    void ChallengeCompleted();

    // Queries of the game over panel.
    static bool shouldShowContinue();
    static bool shouldShowDoubleCoins();
    static bool shouldShowGameBanner();

    // Ship unlocks.
    static bool ItemIsUnlocked(std::string_view itemID);
    static void UnlockItem(std::string_view itemID);
    static void LockItem(std::string_view itemID);

    // Effects.
    void ExplosionOnTransform(engine::Transform* target,
                              const std::vector<engine::Ref<engine::GameObject>>& templates);
    void PopScale(engine::Transform* target, float sizeMultiple, float duration);
    static engine::Vector2 RotateVector2(const engine::Vector2& v, float degrees);

    static std::string challengeNameOrNone();

  protected:
    void update() override;

  private:
    void completeActiveChallenge();
    std::string continueAvailableText() const;

    static inline ControlMode controlMode_ = kDefaultControlMode;
    static inline int playerScore_ = 0;
    static inline int highScore_ = 0;
    static inline int highLevel_ = 1;
    static inline int coins_ = 0;
    static inline bool paused_ = false;
};

}  // namespace Corvantide
