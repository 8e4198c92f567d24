#pragma once

#include <optional>
#include <string>

#include "engine/core/behaviour.h"
#include "engine/core/messages.h"
#include "engine/core/ref.h"
#include "engine/core/value.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace Drumhollow {

// The main menu: Play starts a round; the other buttons lead to the shell's panels.
// Buttons that leave the menu are guarded until it moves in again.
class MainMenuUI : public engine::Behaviour {
    ENGINE_COMPONENT(Drumhollow, MainMenuUI)
    ENGINE_MESSAGES(engine::Behaviour, ENGINE_MESSAGE(panelWillMoveIn),
                    ENGINE_MESSAGE(PlayButtonWasPressed), ENGINE_MESSAGE(OptionsButtonWasPressed),
                    ENGINE_MESSAGE(CollectionButtonWasPressed),
                    ENGINE_MESSAGE(MoreGamesButtonWasPressed),
                    ENGINE_MESSAGE(ChallengesButtonWasPressed),
                    ENGINE_MESSAGE(CreditsButtonWasPressed), ENGINE_MESSAGE(ShareButtonWasPressed),
                    ENGINE_MESSAGE(LeaderboardButtonWasPressed),
                    ENGINE_MESSAGE(DeveloperOptionsButtonWasPressed))

  public:
    bool buttonWasPressed = false;
    engine::Ref<engine::GameObject> challengesButton;
    engine::Ref<engine::GameObject> moreGamesUpdateBadge;
    engine::Ref<engine::Button> moreGamesButton;
    // The space kept free for the banner advertisement at the bottom.
    engine::Ref<engine::RectTransform> bannerAdLayoutElement;
    int bannerAdMinHeight = 200;

    void ResizeBannerAdSpace(std::optional<int> height);
    void panelWillMoveIn();
    void UpdateMoreGames();
    void PlayButtonWasPressed();
    void OptionsButtonWasPressed();
    void CollectionButtonWasPressed();
    void MoreGamesButtonWasPressed();
    void ChallengesButtonWasPressed();
    void CreditsButtonWasPressed();
    void ShareButtonWasPressed();
    void LeaderboardButtonWasPressed();
    void DeveloperOptionsButtonWasPressed() {}

  protected:
    void awake() override;
    void onDestroy() override;

  private:
    void leaveFor(const char* panel);
};

class CreditsUI : public engine::Behaviour {
    ENGINE_COMPONENT(Drumhollow, CreditsUI)
    ENGINE_MESSAGES(engine::Behaviour, ENGINE_MESSAGE(panelWillMoveIn),
                    ENGINE_MESSAGE(CloseButtonWasPressed), ENGINE_MESSAGE(OpenTOSLink))

  public:
    bool buttonWasPressed = false;
    engine::Ref<engine::Text> creditsContent;

    void panelWillMoveIn();
    void CloseButtonWasPressed();
    void OpenTOSLink() {}
};

// A developer aid that nothing in the game opens.
class DevOptionsUI : public engine::Behaviour {
    ENGINE_COMPONENT(Drumhollow, DevOptionsUI)
    ENGINE_MESSAGES(engine::Behaviour, ENGINE_MESSAGE(panelWillMoveIn),
                    ENGINE_MESSAGE(CloseButtonWasPressed))

  public:
    bool buttonWasPressed = false;

    void panelWillMoveIn() { buttonWasPressed = false; }
    void CloseButtonWasPressed();
    void AddMoreCoins(int) {}
    void RemoveSomeCoins(int) {}
};

// The mailing-list sign-up, on top of the panel that opened it.
class MailingListSignupUI : public engine::Behaviour {
    ENGINE_COMPONENT(Drumhollow, MailingListSignupUI)
    ENGINE_MESSAGES(engine::Behaviour, ENGINE_MESSAGE(setPanelContext),
                    ENGINE_MESSAGE(panelWillMoveIn), ENGINE_MESSAGE(OKButtonWasPressed),
                    ENGINE_MESSAGE(CancelButtonWasPressed))

  public:
    bool buttonWasPressed = false;
    std::string urlSignUpForMailingList = "mailing list url";
    std::string panelParent;

    void setPanelContext(const engine::Value& context);
    void panelWillMoveIn();
    void OKButtonWasPressed();
    void CancelButtonWasPressed();
};

// The in-game view over the table, with the tap area: its options button (and Escape or
// P) opens the in-game options. The developer buttons of a device build do nothing.
class GameViewUI : public engine::Behaviour {
    ENGINE_COMPONENT(Drumhollow, GameViewUI)
    ENGINE_MESSAGES(engine::Behaviour, ENGINE_MESSAGE(OptionsButtonWasPressed),
                    ENGINE_MESSAGE(ActivateFloorWasPressed), ENGINE_MESSAGE(DisableSkinWasPressed))

  public:
    bool devFloorActive = false;
    engine::Ref<engine::Text> devFloorButtonText;
    bool tableSkinActive = true;
    engine::Ref<engine::Text> tableSkinButtonText;

    void OptionsButtonWasPressed();
    void ActivateFloorWasPressed() {}
    void DisableSkinWasPressed() {}

  protected:
    void update() override;
};

// The panel shown when the puck drains: the result and the best, one offer
// (a continue, a coin doubler, the cross-promotion banner or the mailing-list sign-up),
// rate or share, the leaderboards and the way back to the menu.
class GameFailedUI : public engine::Behaviour {
    ENGINE_COMPONENT(Drumhollow, GameFailedUI)
    ENGINE_MESSAGES(engine::Behaviour, ENGINE_MESSAGE(setPanelContext),
                    ENGINE_MESSAGE(panelWillMoveIn), ENGINE_MESSAGE(PlayButtonWasPressed),
                    ENGINE_MESSAGE(ContinueButtonWasPressed),
                    ENGINE_MESSAGE(DoubleCoinsButtonWasPressed),
                    ENGINE_MESSAGE(LeaderboardButtonWasPressed),
                    ENGINE_MESSAGE(RateUsButtonWasPressed), ENGINE_MESSAGE(ShareButtonWasPressed),
                    ENGINE_MESSAGE(mailingListWasPressed))

  public:
    static constexpr const char* kAdNetwork = "local";

    bool buttonWasPressed = false;
    engine::Ref<engine::Text> yourScoreText;
    engine::Ref<engine::Text> highestScoreText;
    engine::Ref<engine::GameObject> coinDoublerBanner;
    engine::Ref<engine::GameObject> continueBanner;
    engine::Ref<engine::GameObject> signupForMailingListBanner;
    engine::Ref<engine::GameObject> moreGamesBanner;
    engine::Ref<engine::GameObject> rateButton;
    engine::Ref<engine::GameObject> shareButton;

    void setPanelContext(const engine::Value& context);
    void panelWillMoveIn();
    void hideAllBanners();
    engine::GameObject* getBannerToShow();
    void PlayButtonWasPressed();
    void PostResetBoard();
    void ContinueButtonWasPressed();
    void ContinueAdWasCompleted(int amount);
    void DoubleCoinsButtonWasPressed();
    void DoubleCoinsAdWasCompleted(int amount);
    void adFailed();
    void LeaderboardButtonWasPressed();
    void RateUsButtonWasPressed();
    void ShareButtonWasPressed();
    void mailingListWasPressed();
};

}  // namespace Drumhollow
