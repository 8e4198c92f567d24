#pragma once

#include <string>

#include "engine/core/behaviour.h"
#include "engine/core/messages.h"
#include "engine/core/value.h"
#include "shell/panels/base_panels.h"

// The entry component of the starter game, on the scene's game-start object: when the
// scene boot sends "playtimeShouldBegin", its first panel becomes the main panel and is
// shown; then it posts "PlaytimeDidBegin".
class TemplateControl : public engine::Behaviour {
    ENGINE_COMPONENT(, TemplateControl)
    ENGINE_MESSAGES(engine::Behaviour, ENGINE_MESSAGE(playtimeShouldBegin))

  public:
    // Scene data: the panel shown first.
    std::string initialGamePanel = "MainMenu";

    void playtimeShouldBegin();
};

namespace Template {

// The main menu: the base's buttons; Play starts the starter's round (the game view), Share
// says what is not hooked up yet.
class MainMenuUI : public MainMenu {
    ENGINE_COMPONENT(Template, MainMenuUI)

  public:
    void panelWillMoveIn() override;
    void PlayButtonWasPressed() override;
    void ShareButtonWasPressed() override;
};

// The game-over panel: offers the cross-promotion banner or the mailing-list sign-up,
// shares a post-game text, and goes back to the main menu. The operations the base does not
// make virtual are answered here by name.
class GameOverUI : public GameOver {
    ENGINE_COMPONENT(Template, GameOverUI)
    ENGINE_MESSAGES(GameOver, ENGINE_MESSAGE(panelWillMoveIn), ENGINE_MESSAGE(PlayButtonWasPressed),
                    ENGINE_MESSAGE(ShareButtonWasPressed), ENGINE_MESSAGE(ContinueButtonWasPressed),
                    ENGINE_MESSAGE(DoubleCoinsButtonWasPressed))

  public:
    void panelWillMoveIn();
    engine::GameObject* getBannerToShow();
    void PlayButtonWasPressed();
    void ShareButtonWasPressed();
    void ContinueButtonWasPressed();
    void DoubleCoinsButtonWasPressed();
    void DoubleCoinsAdWasCompleted(int amount) override;
    void ContinueAdWasCompleted(int amount) override;
};

// The mailing-list sign-up that the game-over panel's banner opens ("MailingListSignupPanel"):
// OK opens the address that the configuration key `urlSignUpForMailingList` holds (a missing
// or refused address is told to the player); Cancel, or the shared close button, goes back.
class MailingListSignupUI : public engine::Behaviour {
    ENGINE_COMPONENT(Template, MailingListSignupUI)
    ENGINE_MESSAGES(engine::Behaviour, ENGINE_MESSAGE(setPanelContext),
                    ENGINE_MESSAGE(panelWillMoveIn), ENGINE_MESSAGE(OKButtonWasPressed),
                    ENGINE_MESSAGE(CancelButtonWasPressed))

  public:
    bool buttonWasPressed = false;
    std::string urlSignUpForMailingList = "mailing list url";
    // The panel it was opened from, for the analytics event ("GameOver" when none is given).
    std::string panelParent = "GameOver";

    void setPanelContext(const engine::Value& context);
    void panelWillMoveIn();
    void OKButtonWasPressed();
    void CancelButtonWasPressed();
};

// The in-game view: the base's options button and the end of the starter's round.
class GameViewUI : public GameView {
    ENGINE_COMPONENT(Template, GameViewUI)
    ENGINE_MESSAGES(GameView, ENGINE_MESSAGE(OptionsButtonWasPressed),
                    ENGINE_MESSAGE(EndRoundButtonWasPressed))

  public:
    void OptionsButtonWasPressed();
    // Ends the round: the game-over panel with the round's score.
    void EndRoundButtonWasPressed();
};

// The developer options: the starter changes no coins; its close button is the base's.
class DevOptionsUI : public DevOptions {
    ENGINE_COMPONENT(Template, DevOptionsUI)

  public:
    void AddMoreCoins(int coins) override;
    void RemoveSomeCoins(int coins) override;
};

// The score label of the game view.
class GameScoreDisplay : public ScoreDisplay {
    ENGINE_COMPONENT(Template, GameScoreDisplay)

  protected:
    void start() override;
};

}  // namespace Template
