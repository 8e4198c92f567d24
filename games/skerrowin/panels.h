#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/math/vector2.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "framework/core/util/singleton_behaviour.h"

namespace Skerrowin {

// The game's main menu: play, the best score and level, the cross-promotion list, the
// collection, the options, the challenges, sharing and the leaderboards.
class MainMenu : public engine::Behaviour {
    ENGINE_COMPONENT(Skerrowin, MainMenu)
    ENGINE_MESSAGES(engine::Behaviour, ENGINE_MESSAGE(panelWillMoveIn), ENGINE_MESSAGE(StartGame),
                    ENGINE_MESSAGE(ShowMoreGames), ENGINE_MESSAGE(ShowCollection),
                    ENGINE_MESSAGE(ShowOptions), ENGINE_MESSAGE(ShowChallenges),
                    ENGINE_MESSAGE(Share), ENGINE_MESSAGE(ShowLeaderboard))

  public:
    engine::Ref<engine::Text> highScoreText;
    engine::Ref<engine::Text> highLevelText;
    engine::Ref<engine::Button> moreGamesButton;
    engine::Ref<engine::GameObject> moreGamesUpdateBadge;
    engine::Ref<engine::Button> leaderboardButton;
    engine::Ref<engine::GameObject> challengesButton;
    engine::Ref<engine::RectTransform> bannerAdLayoutElement;
    int bannerAdMinHeight = 200;
    // The smaller buttons below Play, in reading order: the shown ones stand two a row from
    // `buttonsTop` down, `buttonRowStep` apart, `buttonColumnOffset` either side of the
    // middle; an odd one out stands in the middle of the last row.
    std::vector<engine::Ref<engine::RectTransform>> menuButtons;
    float buttonsTop = 20.0f;
    float buttonRowStep = 170.0f;
    float buttonColumnOffset = 250.0f;
    // Set by a press that leaves the menu; cleared when it moves in again.
    bool buttonWasPressed = false;

    void panelWillMoveIn();
    void UpdateMoreGames();
    void ResizeBannerAdSpace(std::optional<int> height = std::nullopt);
    void StartGame();
    void ShowMoreGames();
    void ShowCollection();
    void ShowOptions();
    void ShowChallenges();
    void Share();
    void ShowLeaderboard();
    // Places the shown buttons of `menuButtons`.
    void LayoutButtons();
    // The centres of `count` buttons laid out so.
    static std::vector<engine::Vector2> buttonPositions(int count, float top, float rowStep,
                                                        float columnOffset);

  protected:
    void awake() override;

  private:
    // Shows a panel from the menu once per showing of the menu.
    void leaveFor(std::string_view panel, const engine::Value& context = {});
};

// The coin total on screen, popping at every change.
class CoinCount : public SingletonBehaviour<CoinCount> {
    ENGINE_COMPONENT(Skerrowin, CoinCount)

  public:
    engine::Ref<engine::Text> coinsText;

    void UpdateCoinCount(int coins);
    void UpdateAfterPurchase(int price);

  protected:
    void awake() override;
};

// The in-round display: score, level, the challenge counter and the pause button. P and
// Escape press the pause button.
class HUD : public SingletonBehaviour<HUD> {
    ENGINE_COMPONENT(Skerrowin, HUD)
    ENGINE_MESSAGES(SingletonBehaviour<HUD>, ENGINE_MESSAGE(Pause))

  public:
    engine::Ref<engine::Text> playerScoreText;
    engine::Ref<engine::Text> levelText;
    engine::Ref<engine::Text> challengeScoreText;
    engine::Ref<engine::GameObject> challengeCounter;
    engine::Ref<engine::GameObject> pauseButton;
    engine::Ref<engine::GameObject> godModeIndicator;

    // Toggles the round's pause.
    void Pause();

  protected:
    void awake() override;
    void update() override;
};

// The pause panel over the round: resume, or the options in their in-game form.
class PausePanel : public SingletonBehaviour<PausePanel> {
    ENGINE_COMPONENT(Skerrowin, PausePanel)
    ENGINE_MESSAGES(SingletonBehaviour<PausePanel>, ENGINE_MESSAGE(Unpause),
                    ENGINE_MESSAGE(ShowSettings))

  public:
    void Unpause();
    void ShowSettings();
};

// The first-time hint over the first round; its play button marks it seen and starts.
class FTUEOverlay : public engine::Behaviour {
    ENGINE_COMPONENT(Skerrowin, FTUEOverlay)
    ENGINE_MESSAGES(engine::Behaviour, ENGINE_MESSAGE(panelWillMoveIn),
                    ENGINE_MESSAGE(PlayButtonWasPressed))

  public:
    bool buttonWasPressed = false;

    void panelWillMoveIn() { buttonWasPressed = false; }
    void PlayButtonWasPressed();
};

}  // namespace Skerrowin
