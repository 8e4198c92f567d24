#pragma once

#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/messages.h"
#include "engine/core/ref.h"
#include "engine/core/value.h"
#include "engine/ui/text.h"
#include "shell/panels/base_panels.h"

namespace engine {
class GameObject;
}

namespace Vexlet {

class Puzzle;

// The main menu: Play starts a session (once per move-in), Share shares a pre-game text,
// the challenges button shows once the tutorial is complete.
class MainMenuUI : public MainMenu {
    ENGINE_COMPONENT(Vexlet, MainMenuUI)

  public:
    void panelWillMoveIn() override;
    void PlayButtonWasPressed() override;
    void ShareButtonWasPressed() override;
};

// The game-over panel: one offer banner (continue, coin doubler, cross-promotion or the
// mailing list), the continue and doubler videos, share and the way back to the menu.
class GameOverUI : public GameOver {
    ENGINE_COMPONENT(Vexlet, GameOverUI)
    ENGINE_MESSAGES(GameOver, ENGINE_MESSAGE(panelWillMoveIn), ENGINE_MESSAGE(PlayButtonWasPressed),
                    ENGINE_MESSAGE(ShareButtonWasPressed), ENGINE_MESSAGE(ContinueButtonWasPressed),
                    ENGINE_MESSAGE(DoubleCoinsButtonWasPressed))

  public:
    static constexpr const char* kContinuePlacement = "continueRv";
    static constexpr const char* kDoublerPlacement = "doubleCollectableRv";

    void panelWillMoveIn();
    engine::GameObject* getBannerToShow();
    void PlayButtonWasPressed();
    void ShareButtonWasPressed();
    void ContinueButtonWasPressed();
    void DoubleCoinsButtonWasPressed();
    void DoubleCoinsAdWasCompleted(int amount) override;
    void ContinueAdWasCompleted(int amount) override;
};

// The in-game view: the options button opens the options panel in its in-game form.
class GameViewUI : public GameView {
    ENGINE_COMPONENT(Vexlet, GameViewUI)
    ENGINE_MESSAGES(GameView, ENGINE_MESSAGE(OptionsButtonWasPressed),
                    ENGINE_MESSAGE(SkipLevelWasPressed), ENGINE_MESSAGE(GodModeWasPressed))

  public:
    void OptionsButtonWasPressed();
    void SkipLevelWasPressed() {}
    void GodModeWasPressed() {}
};

// The developer options: the puzzle picker.
class DevOptionsUI : public DevOptions {
    ENGINE_COMPONENT(Vexlet, DevOptionsUI)
    ENGINE_MESSAGES(DevOptions, ENGINE_MESSAGE(panelWillMoveIn),
                    ENGINE_MESSAGE(PickPuzzleWasPressed))

  public:
    void panelWillMoveIn() { buttonWasPressed = false; }
    void PickPuzzleWasPressed();
};

// The score label: right from its start, then on every "ScoreUpdated".
class GameScoreDisplay : public ScoreDisplay {
    ENGINE_COMPONENT(Vexlet, GameScoreDisplay)

  protected:
    void start() override;
};

// The developer's puzzle picker (panel "PickPuzzle"): one button per enabled puzzle, made
// when it first moves in; a press starts a session on the pressed one.
class PickPuzzleUI : public engine::Behaviour {
    ENGINE_COMPONENT(Vexlet, PickPuzzleUI)
    ENGINE_MESSAGES(engine::Behaviour, ENGINE_MESSAGE(panelWillMoveIn),
                    ENGINE_MESSAGE(PuzzleWasPicked))

  public:
    bool buttonWasPressed = false;
    // Scene data: the parent of the buttons and the button copied for each puzzle (a button
    // bound to PuzzleWasPicked with a text below it).
    engine::Ref<engine::GameObject> buttonParent;
    engine::Ref<engine::GameObject> buttonTemplate;
    std::vector<engine::Ref<Puzzle>> puzzles;
    // Scene data: the distance between two buttons, downwards.
    float buttonSpacing = 160.0f;

    // The first move-in builds the buttons from the puzzles enabled by then (the panel
    // object is active once before the configuration has run, while the scene is built).
    void panelWillMoveIn();
    void PuzzleWasPicked();

  private:
    void buildButtons();

    bool built_ = false;
};

// The mailing-list sign-up (panel "MailingListSignupPanel").
class MailingListSignupUI : public engine::Behaviour {
    ENGINE_COMPONENT(Vexlet, MailingListSignupUI)
    ENGINE_MESSAGES(engine::Behaviour, ENGINE_MESSAGE(panelWillMoveIn),
                    ENGINE_MESSAGE(OKButtonWasPressed), ENGINE_MESSAGE(CancelButtonWasPressed))

  public:
    bool buttonWasPressed = false;
    // The configuration key that holds the sign-up address.
    std::string urlSignUpForMailingList = "mailing list url";

    void panelWillMoveIn();
    void OKButtonWasPressed();
    void CancelButtonWasPressed();
};

// The survive countdown of a challenge: from the first tap until its panel moves out.
class CountdownDisplay : public engine::Behaviour {
    ENGINE_COMPONENT(Vexlet, CountdownDisplay)
    ENGINE_MESSAGES(engine::Behaviour, ENGINE_MESSAGE(panelWillMoveIn),
                    ENGINE_MESSAGE(panelWillMoveOut))

  public:
    engine::Ref<engine::Text> countdownText;
    float countdownTime = -1.0f;
    bool countingDown = false;

    void panelWillMoveIn();
    void panelWillMoveOut();
    void PlayerStartedLevel();

  protected:
    void update() override;
    void onDestroy() override;

  private:
    void show(bool visible);
};

// The time limit of a challenge, counting down the active puzzle's deadline.
class TimeLimitDisplay : public engine::Behaviour {
    ENGINE_COMPONENT(Vexlet, TimeLimitDisplay)
    ENGINE_MESSAGES(engine::Behaviour, ENGINE_MESSAGE(panelWillMoveIn),
                    ENGINE_MESSAGE(panelDidMoveOut))

  public:
    engine::Ref<engine::Text> timeLimitText;

    void panelWillMoveIn();
    void panelDidMoveOut();
    // "mm:ss" of whole seconds, each part of at least two digits (a negative part keeps its
    // minus sign).
    static std::string clockText(int seconds);

  protected:
    void update() override;

  private:
    void show(bool visible);
};

}  // namespace Vexlet
