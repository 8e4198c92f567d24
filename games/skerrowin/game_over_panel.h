#pragma once

#include <string>
#include <string_view>

#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "shell/moregames/more_games_views.h"

namespace Skerrowin {

// The panel after a death: the round's score and level beside the best ones, exactly one
// of four banners (a continue or a coin doubler after a rewarded video, the
// cross-promotion banner, the mailing-list sign-up), the rate or the share button, the
// leaderboards and the way back to the menu.
class GameOverPanel : public engine::Behaviour {
    ENGINE_COMPONENT(Skerrowin, GameOverPanel)
    ENGINE_MESSAGES(engine::Behaviour, ENGINE_MESSAGE(panelWillMoveIn),
                    ENGINE_MESSAGE(ContinueButtonPress), ENGINE_MESSAGE(DoubleCoinsButtonPress),
                    ENGINE_MESSAGE(BackToMainMenu), ENGINE_MESSAGE(ShareButtonPress),
                    ENGINE_MESSAGE(ShowRateUsConfirmation), ENGINE_MESSAGE(ShowLeaderboards),
                    ENGINE_MESSAGE(MailingListButtonPress))

  public:
    // "corvantide rate shows" below this offers the rate button.
    static constexpr int kMaxRateShows = 3;

    engine::Ref<engine::Text> scoreText;
    engine::Ref<engine::Text> highScoreText;
    engine::Ref<engine::Text> levelText;
    engine::Ref<engine::Text> highLevelText;
    engine::Ref<engine::GameObject> continueOption;
    engine::Ref<engine::GameObject> doubleCoinsOption;
    engine::Ref<engine::GameObject> moreGamesBox;
    engine::Ref<engine::GameObject> signupForMailingListBanner;
    engine::Ref<MoreGamesAdBanner> moreGamesBanner;
    engine::Ref<engine::GameObject> rateUsButton;
    engine::Ref<engine::GameObject> shareButton;
    engine::Ref<engine::Button> leaderboardButton;
    // Set by a press that leaves the panel (or starts a video); cleared on moving in.
    bool buttonWasPressed = false;

    void panelWillMoveIn();
    void ContinueButtonPress();
    void DoubleCoinsButtonPress();
    void BackToMainMenu();
    void CompleteBackToMainMenu();
    void ShareButtonPress();
    void ShowRateUsConfirmation(const engine::Value& unused = {});
    void ShowLeaderboards();
    void MailingListButtonPress();

    // Only http:// and https:// addresses are opened (the address is configuration that
    // remote settings can change).
    static bool isWebAddress(std::string_view url);
};

// A share text: a localised text of `keyPrefix` followed by a number drawn from 1 to the
// configuration integer `countKey` (1 when it is below 1), every "<1>" replaced by the
// high score.
std::string shareText(std::string_view keyPrefix, std::string_view countKey);

}  // namespace Skerrowin
