#pragma once

#include <string>

#include "engine/core/behaviour.h"
#include "engine/core/messages.h"
#include "engine/core/ref.h"
#include "engine/core/value.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"

namespace engine {
class GameObject;
}

// The standard screens a game derives its own panels from. A game's class overrides the
// virtual operations below and calls the base's from its override; the buttons of the
// scene are bound by name to these operations, and the name resolves to the virtual
// operation, so a press reaches the most-derived override. Operations that are not
// virtual are answered by a game's class when it declares its own operation of the same
// name in its message table.

// The main menu of a game (panel "MainMenu").
class MainMenu : public engine::Behaviour {
    ENGINE_COMPONENT(, MainMenu)
    ENGINE_MESSAGES(
        engine::Behaviour, ENGINE_MESSAGE(panelWillMoveIn), ENGINE_MESSAGE(UpdateMoreGames),
        ENGINE_MESSAGE(PlayButtonWasPressed), ENGINE_MESSAGE(OptionsButtonWasPressed),
        ENGINE_MESSAGE(DeveloperOptionsButtonWasPressed),
        ENGINE_MESSAGE(CollectionButtonWasPressed), ENGINE_MESSAGE(MoreGamesButtonWasPressed),
        ENGINE_MESSAGE(ChallengesButtonWasPressed), ENGINE_MESSAGE(ShareButtonWasPressed),
        ENGINE_MESSAGE(LeaderboardButtonWasPressed), ENGINE_MESSAGE(CreditsButtonWasPressed))

  public:
    // Set by the first navigation press, cleared each time the panel moves in.
    bool buttonWasPressed = false;
    // Scene data.
    engine::Ref<engine::GameObject> challengesButton;  // for subclasses
    engine::Ref<engine::GameObject> moreGamesUpdateBadge;
    engine::Ref<engine::Button> moreGamesButton;

    virtual void panelWillMoveIn();
    virtual void UpdateMoreGames();
    virtual void PlayButtonWasPressed();
    virtual void OptionsButtonWasPressed();
    virtual void DeveloperOptionsButtonWasPressed() {}
    virtual void CollectionButtonWasPressed();
    virtual void MoreGamesButtonWasPressed();
    virtual void ChallengesButtonWasPressed();
    virtual void ShareButtonWasPressed();
    virtual void LeaderboardButtonWasPressed();
    virtual void CreditsButtonWasPressed();

  protected:
    // The guarded navigation: hides "MainMenu" and shows `panel`, once per move-in.
    void navigateTo(const char* panel);
};

// The game-over panel (panel "GameOver"): scores, the post-game offers and the cadence
// of the post-game interstitial.
class GameOver : public engine::Behaviour {
    ENGINE_COMPONENT(, GameOver)
    ENGINE_MESSAGES(engine::Behaviour, ENGINE_MESSAGE(panelWillMoveIn),
                    ENGINE_MESSAGE(setPanelContext), ENGINE_MESSAGE(PlayButtonWasPressed),
                    ENGINE_MESSAGE(LeaderboardButtonWasPressed),
                    ENGINE_MESSAGE(RateUsButtonWasPressed), ENGINE_MESSAGE(mailingListWasPressed),
                    ENGINE_MESSAGE(ContinueButtonWasPressed),
                    ENGINE_MESSAGE(DoubleCoinsButtonWasPressed))

  public:
    static constexpr int kDefaultPostGameAdInterval = 3;

    // Set by a press of Continue or Double coins (and by subclasses' own guarded
    // buttons); cleared when the panel moves in and when an offered video did not pay.
    bool buttonWasPressed = false;
    // Scene data.
    engine::Ref<engine::Text> yourScoreText;
    engine::Ref<engine::Text> highestScoreText;
    engine::Ref<engine::GameObject> coinDoublerBanner;
    engine::Ref<engine::GameObject> continueBanner;
    engine::Ref<engine::GameObject> signupForMailingListBanner;
    engine::Ref<engine::GameObject> moreGamesBanner;  // carries a MoreGamesAdBanner
    engine::Ref<engine::GameObject> rateButton;
    engine::Ref<engine::GameObject> shareButton;
    // Every how many post-game steps an interstitial is requested.
    int postGameAdInterval = kDefaultPostGameAdInterval;
    // Post-game steps taken since the component was made (not saved).
    int postGameInterstitialShowCount = 0;
    // Whether this playthrough's coins were doubled already; cleared by PostResetBoard.
    bool coinsDoubledThisPlaythrough = false;

    void panelWillMoveIn();
    engine::GameObject* getBannerToShow() { return nullptr; }
    void setPanelContext(const engine::Value& context);
    void updateScores(const std::string& score);
    void hideAllBanners();
    // Called by the game once its board is reset after a game over.
    void PostResetBoard();
    void PlayButtonWasPressed();
    void LeaderboardButtonWasPressed();
    void RateUsButtonWasPressed();
    void mailingListWasPressed();
    void ContinueButtonWasPressed();
    void DoubleCoinsButtonWasPressed();
    virtual void DoubleCoinsAdWasCompleted(int amount);
    virtual void ContinueAdWasCompleted(int amount);
    void adFailed();
    void AdInterstitialComplete(bool shown);

  protected:
    void start() override;
};

// The in-game view with its options button.
class GameView : public engine::Behaviour {
    ENGINE_COMPONENT(, GameView)
    ENGINE_MESSAGES(engine::Behaviour, ENGINE_MESSAGE(OptionsButtonWasPressed))

  public:
    // Shows "OptionsMenu" in its in-game form.
    void OptionsButtonWasPressed();
};

// The developer-options panel (panel "DevOptionsPanel"), opened from "Options".
class DevOptions : public engine::Behaviour {
    ENGINE_COMPONENT(, DevOptions)
    ENGINE_MESSAGES(engine::Behaviour, ENGINE_MESSAGE(panelWillMoveIn),
                    ENGINE_MESSAGE(CloseButtonWasPressed))

  public:
    bool buttonWasPressed = false;

    void panelWillMoveIn() { buttonWasPressed = false; }
    virtual void CloseButtonWasPressed();
    // The base changes no coins; subclasses do.
    virtual void AddMoreCoins(int coins) { (void)coins; }
    virtual void RemoveSomeCoins(int coins) { (void)coins; }
};

// A score label that follows "ScoreUpdated" (a boxed integer score).
class ScoreDisplay : public engine::Behaviour {
    ENGINE_COMPONENT(, ScoreDisplay)

  public:
    static constexpr const char* kNotification = "ScoreUpdated";

    engine::Ref<engine::Text> ScoreText;

    virtual void ScoreChanged(const engine::Value& note);

  protected:
    void start() override;
    void onDestroy() override;
};

// A label that follows the game's coin total ("CoinCountChanged", a boxed integer).
class CoinCount : public engine::Behaviour {
    ENGINE_COMPONENT(, CoinCount)

  public:
    static constexpr const char* kNotification = "CoinCountChanged";

    engine::Ref<engine::Text> CoinCountText;

    void CoinCountChanged(const engine::Value& note);

  protected:
    void start() override;
    void onDestroy() override;
};
