#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/core/value.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "framework/core/util/singleton_behaviour.h"

class MoreGamesAdBanner;

// The tunnel shooter's own panels: main menu, pause, game over and options. They hold no
// round logic: they read and call CorvantideControl.
namespace Corvantide {

// The share text: the localised "<stem><n>" with every "<1>" replaced by the best score;
// n drawn from 1 to the count under `countKey` (1 when it is 0 or missing).
std::string shareMessage(std::string_view stem, std::string_view countKey);

// The main menu (panel "StartPanel").
class MainMenu : public engine::Behaviour {
    ENGINE_COMPONENT(Corvantide, MainMenu)
    ENGINE_MESSAGES(engine::Behaviour, ENGINE_MESSAGE(panelWillMoveIn), ENGINE_MESSAGE(StartGame),
                    ENGINE_MESSAGE(ShowMoreGames), ENGINE_MESSAGE(ShowShop),
                    ENGINE_MESSAGE(ShowOptions), ENGINE_MESSAGE(ShowChallenges),
                    ENGINE_MESSAGE(Share), ENGINE_MESSAGE(ShowLeaderboard))

  public:
    engine::Ref<engine::Text> highScoreText;
    engine::Ref<engine::Text> highLevelText;
    engine::Ref<engine::Button> moreGamesButton;
    engine::Ref<engine::Button> leaderboardButton;
    engine::Ref<engine::GameObject> moreGamesUpdateBadge;
    // The strip kept free for a banner; its height stands for the minimum height of the
    // layout element (the engine has no layout groups).
    engine::Ref<engine::RectTransform> bannerAdLayoutElement;
    int bannerAdMinHeight = 200;

    void panelWillMoveIn();
    void UpdateMoreGames();
    void ResizeBannerAdSpace(std::optional<int> height = std::nullopt);
    void StartGame();
    void ShowMoreGames();
    void ShowShop();
    void ShowOptions();
    void ShowChallenges();
    void Share();
    void ShowLeaderboard();

  protected:
    void awake() override;
    void onDestroy() override;
};

// The pause panel (panel "PausePanel").
class PausePanel : public SingletonBehaviour<PausePanel> {
    ENGINE_COMPONENT(Corvantide, PausePanel)
    ENGINE_MESSAGES(SingletonBehaviour<PausePanel>, ENGINE_MESSAGE(Unpause),
                    ENGINE_MESSAGE(ShowSettings))

  public:
    // The pause toggle: flips CorvantideControl's pause, then shows this panel while
    // paused and hides it otherwise (what the HUD's Pause does; used without a HUD).
    static void TogglePause();
    void Unpause();
    void ShowSettings();
};

// The game over panel (panel "GameOverPanel"): scores and one of the offers.
class GameOverPanel : public SingletonBehaviour<GameOverPanel> {
    ENGINE_COMPONENT(Corvantide, GameOverPanel)
    ENGINE_MESSAGES(SingletonBehaviour<GameOverPanel>, ENGINE_MESSAGE(panelWillMoveIn),
                    ENGINE_MESSAGE(ContinueButtonPress), ENGINE_MESSAGE(DoubleCoinsButtonPress),
                    ENGINE_MESSAGE(BackToMainMenu), ENGINE_MESSAGE(ShowShop),
                    ENGINE_MESSAGE(ShareButtonPress),
                    ENGINE_MESSAGE_NAMED("ShowRateUsConfirmation", rateUsMessage),
                    ENGINE_MESSAGE(ShowLeaderboards), ENGINE_MESSAGE(MailingListButtonPress))

  public:
    static constexpr std::string_view kRateShowsKey = "corvantide rate shows";

    engine::Ref<engine::Text> scoreText;
    engine::Ref<engine::Text> highScoreText;
    engine::Ref<engine::Text> levelText;
    engine::Ref<engine::Text> highLevelText;
    engine::Ref<engine::GameObject> continueOption;
    engine::Ref<engine::GameObject> doubleCoinsOption;
    engine::Ref<engine::GameObject> moreGamesBox;
    engine::Ref<engine::GameObject> signupForMailingListBanner;
    engine::Ref<engine::GameObject> rateUsButton;
    engine::Ref<engine::GameObject> shareButton;
    engine::Ref<engine::Button> leaderboardButton;
    engine::Ref<MoreGamesAdBanner> moreGamesBanner;

    void panelWillMoveIn();
    void ContinueButtonPress();
    void DoubleCoinsButtonPress();
    void BackToMainMenu();
    void ShowShop();
    void ShareButtonPress();
    void ShowRateUsConfirmation(bool ignored);
    void ShowLeaderboards();
    void MailingListButtonPress();

  private:
    void rateUsMessage(const engine::Value& v) { ShowRateUsConfirmation(v.as<bool>()); }
};

// The options panel (panel "CorvantideOptionsMenu"): control modes, volumes, credits and
// the quit button shown during play.
class OptionsPanel : public engine::Behaviour {
    ENGINE_COMPONENT(Corvantide, OptionsPanel)
    ENGINE_MESSAGES(engine::Behaviour, ENGINE_MESSAGE(panelWillMoveIn),
                    ENGINE_MESSAGE_NAMED("SetDirectMode", directMessage),
                    ENGINE_MESSAGE_NAMED("SetLeftRightMode", leftRightMessage),
                    ENGINE_MESSAGE_NAMED("SetCircularMode", circularMessage),
                    ENGINE_MESSAGE_NAMED("SetVirtualStickMode", stickMessage),
                    ENGINE_MESSAGE_NAMED("SetSFXVolume", sfxMessage),
                    ENGINE_MESSAGE_NAMED("SetMusicVolume", musicMessage),
                    ENGINE_MESSAGE(ShowCredits), ENGINE_MESSAGE(QuitGame))

  public:
    engine::Ref<engine::Toggle> directModeToggle;
    engine::Ref<engine::Toggle> leftRightModeToggle;
    engine::Ref<engine::Toggle> circularModeToggle;
    engine::Ref<engine::Toggle> virtualStickModeToggle;
    engine::Ref<engine::Slider> sfxVolumeSlider;
    engine::Ref<engine::Slider> musicVolumeSlider;
    engine::Ref<engine::GameObject> quitGameButton;
    bool inSetup = false;

    void panelWillMoveIn();
    void SetDirectMode(bool on);
    void SetLeftRightMode(bool on);
    void SetCircularMode(bool on);
    void SetVirtualStickMode(bool on);
    void SetSFXVolume(float value);
    void SetMusicVolume(float value);
    void ShowCredits();
    void QuitGame();

  private:
    void directMessage(const engine::Value& v) { SetDirectMode(v.as<bool>()); }
    void leftRightMessage(const engine::Value& v) { SetLeftRightMode(v.as<bool>()); }
    void circularMessage(const engine::Value& v) { SetCircularMode(v.as<bool>()); }
    void stickMessage(const engine::Value& v) { SetVirtualStickMode(v.as<bool>()); }
    void sfxMessage(const engine::Value& v) { SetSFXVolume(v.as<float>()); }
    void musicMessage(const engine::Value& v) { SetMusicVolume(v.as<float>()); }
};

// Closes the panel it stands on (the close buttons of the options, credits and shop
// panels).
class PanelCloser : public engine::Behaviour {
    ENGINE_COMPONENT(Corvantide, PanelCloser)
    ENGINE_MESSAGES(engine::Behaviour, ENGINE_MESSAGE(Close))

  public:
    void Close();
};

}  // namespace Corvantide
