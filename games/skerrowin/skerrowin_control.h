#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/core/transform.h"
#include "engine/core/value.h"
#include "engine/math/animation_curve.h"
#include "engine/math/color.h"
#include "engine/math/vector2.h"
#include "framework/core/lifecycle/i_bootable.h"
#include "framework/core/util/singleton_behaviour.h"

namespace Skerrowin {

enum class ControlMode { Direct = 0, LeftRight = 1, Circular = 2, VirtualStick = 3 };

// The wrap-around shooter's entry component, boot item and round controller: boots the
// game, starts rounds, counts the destroyed rocks' hit points against the level's quota,
// raises the level, keeps the score, the best values and the wallet, ends rounds. Every
// per-frame component of the game asks inUnpausedGameplay() before it acts and reads
// elapsedGameTime as its clock.
class SkerrowinControl : public SingletonBehaviour<SkerrowinControl>, public IBootable {
    ENGINE_COMPONENT(Skerrowin, SkerrowinControl)
    ENGINE_MESSAGES(SingletonBehaviour<SkerrowinControl>, ENGINE_MESSAGE(playtimeShouldBegin),
                    ENGINE_MESSAGE(StartGame))

  public:
    static constexpr std::string_view kControlModeKey = "skerrowin control mode";
    static constexpr std::string_view kBannerAlternatorKey = "game over more games alternator";

    // Process-wide state. The setters with effects do nothing for an unchanged value.
    static ControlMode controlMode() { return controlMode_; }
    static void setControlMode(ControlMode mode);
    static int playerScore() { return playerScore_; }
    static void setPlayerScore(int value);
    static bool paused() { return paused_; }
    static void setPaused(bool value);
    static inline float elapsedGameTime = 0.0f;
    static inline bool inGameplay = false;
    static inline bool godMode = false;
    static bool inUnpausedGameplay() { return inGameplay && !paused_; }
    // The totals of the game's storage (0 without one).
    static int highScore();
    static void setHighScore(int value);
    static int highLevel();
    static void setHighLevel(int value);
    static int coins();
    static void setCoins(int value);
    // The colour of the current level (white without a controller or colours).
    static engine::Color currColor();
    // Back to the values of a fresh process (tests).
    static void resetClassState();

    // Scene settings.
    std::string initialGamePanel = "StartPanel";
    engine::Ref<engine::Transform> projectileParent;
    engine::Ref<engine::Transform> explosionParent;
    engine::AnimationCurve popCurve;
    int minPointsForContinue = 0;
    int minCoinsForDoubleCoins = 0;
    float initialAsteroidHPPerLevel = 10.0f;
    float additionalAsteroidHPPerLevel = 5.0f;
    engine::Ref<engine::Transform> nextLevelPopPosition;
    std::vector<engine::Color> levelColors;

    // Round state.
    int level = 1;
    float asteroidHPKilledThisLevel = 0.0f;
    float currAsteroidHPPerLevel = 0.0f;
    int asteroidsKilledThisGame = 0;
    int coinsCollectedThisGame = 0;
    bool haveContinuedCurrentGame = false;
    float finishAfterSeconds = -1.0f;
    int finishAfterAsteroidDefeats = -1;
    // The HUD's challenge counter text; the HUD shows what the controller writes here.
    std::string challengeScoreText = "0";

    // Boot item: registers "challengeConfig".
    void bootstrap(Completion completion) override;
    void bootstrapDidComplete(Completion completion) override {}
    bool shouldCallBootstrapDidComplete() override { return false; }

    void playtimeShouldBegin();
    void StartGame();
    static bool playerHasCompletedFTUE();
    void ShowFTUE();
    void HideFTUE();
    void FinishStartGame();
    void OnAsteroidDestroyed(const engine::Value& asteroid);
    void PlayerDied();
    // The game over panel's offers and its way on.
    bool shouldShowContinue() const;
    bool shouldShowDoubleCoins() const;
    // Flips the stored alternator each time it is asked.
    static bool shouldShowGameBanner();
    void ContinueGame();
    void DoubleNewCoins();
    void FullGameOver();
    void QuitGame();
    void BackFromOptions(bool inGameMode);
    void sendQuitAnalytics();
    void ChallengeCompleted();

    // Effects.
    void PopScale(engine::Transform* tf, float sizeMultiple, float duration);
    void ExplosionOnTransform(engine::Transform* tf,
                              const std::vector<engine::Ref<engine::GameObject>>& effectTemplates);

    static bool ItemIsUnlocked(std::string_view itemID);
    static void UnlockItem(std::string_view itemID);
    static void LockItem(std::string_view itemID);
    static engine::Vector2 RotateVector2(const engine::Vector2& v, float degrees);

    static std::string challengeNameOrNone();
    std::string continueAvailableText() const {
        return haveContinuedCurrentGame ? "False" : "True";
    }

  protected:
    void update() override;

  private:
    void completeActiveChallenge();

    // The pending step from a death to the end of the round.
    engine::RoutineHandle deathDelay_;

    static inline ControlMode controlMode_ = ControlMode::Direct;
    static inline int playerScore_ = 0;
    static inline bool paused_ = false;
};

}  // namespace Skerrowin
