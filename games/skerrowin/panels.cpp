/*
 * Runs the menu, the coin total, the first-time hint, the in-round display and the pause panel.
 * The displays mostly follow notifications: each awake subscribes on its own game object, and the
 * handlers write the posted value into a text. Presses go the other way, to SkerrowinControl for
 * the round and to MenuController for panels. MainMenu and FTUEOverlay each keep a
 * buttonWasPressed flag that lets one press through until the panel moves in again. Pausing runs
 * through HUD::Pause, which PausePanel also uses to resume.
 */
#include "games/skerrowin/panels.h"

#include <fmt/format.h>

#include <charconv>
#include <memory>

#include "engine/input/input.h"
#include "engine/platform/game_services.h"
#include "framework/core/config/environment_controller.h"
#include "framework/core/events/notification_server.h"
#include "framework/core/log/zdebug.h"
#include "framework/presentation/menu/menu_controller.h"
#include "framework/presentation/sound/sound_controller.h"
#include "framework/services/analytics/fernlot_analytics_controller.h"
#include "games/skerrowin/game_over_panel.h"
#include "games/skerrowin/skerrowin_control.h"
#include "games/skerrowin/tuning.h"
#include "shell/challenges/challenge_manager.h"
#include "shell/leaderboards/leaderboard_controller.h"
#include "shell/moregames/more_games_controller.h"
#include "shell/rateshare/share_controller.h"

namespace Skerrowin {

// ---- MainMenu ----

namespace {

// No services object at all counts as signed out.
bool signedIn() {
    const std::shared_ptr<engine::GameServices> services = engine::GameServices::current();
    return services != nullptr && services->isSignedIn();
}

void setText(const engine::Ref<engine::Text>& text, const std::string& value) {
    if (engine::Text* t = text.get()) t->setText(value);
}

}  // namespace

void MainMenu::awake() {
    NotificationServer& bus = NotificationServer::instance();
    engine::GameObject* owner = gameObject();
    bus.addObserver(owner, "highScoreDidChange", [this](const engine::Value& v) {
        setText(highScoreText, std::to_string(v.as<int>()));
    });
    bus.addObserver(owner, "highLevelDidChange", [this](const engine::Value& v) {
        setText(highLevelText, std::to_string(v.as<int>()));
    });
    bus.addObserver(owner, "moreGamesStateUpdated", [this] { UpdateMoreGames(); });
    bus.addObserver(owner, "ResizeBannerAdSpace", [this](const engine::Value& v) {
        // Only an integer payload is taken as a height; any other kind, or none, falls back to
        // bannerAdMinHeight.
        ResizeBannerAdSpace(v.kind() == engine::Value::Kind::Int ? std::optional<int>(v.as<int>())
                                                                 : std::nullopt);
    });
    // Gives the ad space its minimum height at once, before any notification has arrived.
    ResizeBannerAdSpace();
}

void MainMenu::panelWillMoveIn() {
    buttonWasPressed = false;
    NotificationServer::instance().postNotification("returnToMainMenu");
    ZDebug::Log("[MAIN MENU] Moving in and setting high score text");
    // Read directly because the observers set in awake deliver changes only; a total that has not
    // changed since would otherwise leave the text as the layout had it.
    setText(highScoreText, std::to_string(SkerrowinControl::highScore()));
    setText(highLevelText, std::to_string(SkerrowinControl::highLevel()));
    if (engine::Button* b = leaderboardButton.get()) b->setInteractable(signedIn());
    if (engine::GameObject* b = challengesButton.get())
        b->setActive(SkerrowinControl::playerHasCompletedFTUE());
    // Comes after the challenges button is switched, because this call ends in LayoutButtons,
    // which gives places only to active buttons.
    UpdateMoreGames();
}

// Fills rows of two from the top, left before right. Five buttons with top 20, row step 170 and
// offset 250 stand at (-250, 20), (250, 20), (-250, -150), (250, -150) and (0, -320). A count of 0
// gives an empty list.
std::vector<engine::Vector2> MainMenu::buttonPositions(int count, float top, float rowStep,
                                                       float columnOffset) {
    std::vector<engine::Vector2> out;
    for (int i = 0; i < count; ++i) {
        // Integer division puts indices 0 and 1 in row 0, 2 and 3 in row 1, and so on.
        const float y = top - static_cast<float>(i / 2) * rowStep;
        // True only for the last button of an odd count, which takes the middle instead of the
        // left column.
        const bool alone = i == count - 1 && count % 2 == 1;
        const float x = alone ? 0.0f : (i % 2 == 0 ? -columnOffset : columnOffset);
        out.emplace_back(x, y);
    }
    return out;
}

void MainMenu::LayoutButtons() {
    // Hidden buttons are dropped before positions are handed out, so the shown ones close up
    // without gaps and keep their order in menuButtons.
    std::vector<engine::RectTransform*> shown;
    for (const engine::Ref<engine::RectTransform>& ref : menuButtons) {
        if (engine::RectTransform* rect = ref.get();
            rect != nullptr && rect->gameObject()->activeSelf())
            shown.push_back(rect);
    }
    const std::vector<engine::Vector2> at = buttonPositions(
        static_cast<int>(shown.size()), buttonsTop, buttonRowStep, buttonColumnOffset);
    for (std::size_t i = 0; i < shown.size(); ++i) shown[i]->setAnchoredPosition(at[i]);
}

void MainMenu::UpdateMoreGames() {
    ZDebug::Log("[MAIN MENU] Updating more games button...");
    const MoreGamesController* feed = engine::findObjectOfType<MoreGamesController>();
    if (engine::Button* b = moreGamesButton.get()) {
        // Visibility and usability are separate: the button shows once the build allows it and the
        // configuration does not disable it, but cannot be pressed until the feed's content has
        // loaded.
        b->gameObject()->setActive(feed != nullptr && feed->enabledInBuild &&
                                   !EnvironmentController::boolForKey("DisableMoreGamesButton"));
        b->setInteractable(feed != nullptr && feed->contentLoaded && feed->enabledInBuild);
    }
    if (engine::GameObject* badge = moreGamesUpdateBadge.get())
        badge->setActive(feed != nullptr && feed->moreGamesUpdated);
    // Must stay last, since the button's visibility may just have changed and the others have to
    // move up or make room.
    LayoutButtons();
}

void MainMenu::ResizeBannerAdSpace(std::optional<int> height) {
    // Only an absent height is replaced; a height of 0 is kept and collapses the space.
    const int h = height.value_or(bannerAdMinHeight);
    ZDebug::LogPurple(fmt::format("Setting BannerAd size to {}", h));
    if (engine::RectTransform* rect = bannerAdLayoutElement.get())
        rect->setSizeWithCurrentAnchors(engine::RectTransform::Axis::Vertical,
                                        static_cast<float>(h));
}

void MainMenu::leaveFor(std::string_view panel, const engine::Value& context) {
    // A second tap, or a tap on another button while the first panel is opening, ends here. The
    // flag is shared with StartGame, so only one way out of the menu is taken per showing.
    if (buttonWasPressed) return;
    buttonWasPressed = true;
    MenuController::showUI(panel, context);
}

void MainMenu::StartGame() {
    if (buttonWasPressed) return;
    buttonWasPressed = true;
    if (SkerrowinControl* control = SkerrowinControl::instance()) control->StartGame();
}

void MainMenu::ShowMoreGames() {
    leaveFor("MoreGamesPanel");
}

void MainMenu::ShowCollection() {
    leaveFor("CollectionPanel");
}

void MainMenu::ShowOptions() {
    leaveFor("OptionsMenu");
}

void MainMenu::ShowChallenges() {
    leaveFor("ChallengesPanel");
}

void MainMenu::Share() {
    // Sharing does not leave the menu, so it skips the buttonWasPressed guard and can be pressed
    // repeatedly.
    if (FernlotAnalyticsController* a = FernlotAnalyticsController::instance())
        a->logEventShareClick("MainMenu");
    ShareController::ShareScreenshot(
        shareText("pembrosk_social_message_pregame_", "numPreGameShareMessages"));
}

void MainMenu::ShowLeaderboard() {
    LeaderboardPlatformBase* board = LeaderboardController::instance().platform();
    if (board == nullptr) return;
    // A signed-out player gets a new sign-in attempt instead of the boards; they are not opened
    // afterwards from here.
    if (signedIn()) {
        board->showLeaderboards();
    } else {
        board->relogin();
    }
}

// ---- CoinCount ----

void CoinCount::awake() {
    ZDebug::Log("[COINS UI] Starting and setting text");
    NotificationServer& bus = NotificationServer::instance();
    // The two events differ in payload: this one carries the new total, the purchase event below
    // carries a price to take off the total shown.
    bus.addObserver(gameObject(), "coinsDidChange",
                    [this](const engine::Value& v) { UpdateCoinCount(v.as<int>()); });
    bus.addObserver(gameObject(), "BoughtACollectible",
                    [this](const engine::Value& v) { UpdateAfterPurchase(v.as<int>()); });
}

void CoinCount::UpdateCoinCount(int coins) {
    engine::Text* text = coinsText.get();
    if (text == nullptr) return;
    // Replaces the text outright, which makes it the figure UpdateAfterPurchase later subtracts
    // from.
    text->setText(std::to_string(coins));
    if (SkerrowinControl* control = SkerrowinControl::find())
        control->PopScale(text->transform(), Tuning::kPopSize, Tuning::kPopDuration);
}

void CoinCount::UpdateAfterPurchase(int price) {
    engine::Text* text = coinsText.get();
    if (text == nullptr) return;
    // The text holds the last total posted; one that is no number shows the stored total.
    int shown = SkerrowinControl::coins() + price;
    const std::string& current = text->text();
    // from_chars must consume the whole text to count. "120" with a price of 50 shows 70; "12x"
    // parses as 12 but stops early, so the check below rejects it.
    const auto [end, error] =
        std::from_chars(current.data(), current.data() + current.size(), shown);
    // A partial parse has already overwritten the fallback, so it is computed again. Adding the
    // price here cancels the subtraction below and leaves the stored total.
    if (error != std::errc() || end != current.data() + current.size())
        shown = SkerrowinControl::coins() + price;
    text->setText(std::to_string(shown - price));
    if (SkerrowinControl* control = SkerrowinControl::find())
        control->PopScale(text->transform(), Tuning::kPopSize, Tuning::kPopDuration);
}

// ---- FTUEOverlay ----

void FTUEOverlay::PlayButtonWasPressed() {
    if (buttonWasPressed) return;
    buttonWasPressed = true;
    SkerrowinControl* control = SkerrowinControl::instance();
    if (control == nullptr) return;
    // The hint is dealt with before the round starts, so StartGame does not run with it still
    // pending.
    control->HideFTUE();
    control->StartGame();
}

// ---- HUD ----

void HUD::awake() {
    NotificationServer& bus = NotificationServer::instance();
    engine::GameObject* owner = gameObject();
    bus.addObserver(owner, "playerScoreDidChange", [this](const engine::Value& score) {
        if (engine::Text* t = playerScoreText.get()) t->setText(std::to_string(score.as<int>()));
    });
    bus.addObserver(owner, "godModeChanged", [this](const engine::Value& on) {
        if (engine::GameObject* indicator = godModeIndicator.get())
            indicator->setActive(on.as<bool>());
    });
    bus.addObserver(owner, "startGame", [this] {
        // Written here because the nextLevel observer only hears of later levels; a new round
        // would otherwise keep the last round's number.
        if (engine::Text* t = levelText.get()) t->setText("1");
        if (engine::GameObject* button = pauseButton.get()) button->setActive(true);
        if (engine::GameObject* counter = challengeCounter.get()) {
            const ChallengeManager* manager = ChallengeManager::find();
            // The counter needs an active challenge that is not won by finishing levels. The
            // default of -1 stands for no such condition and shows it; a condition of 3 hides it.
            counter->setActive(manager != nullptr && manager->activeChallenge() &&
                               ChallengeManager::GetCondition("finish after levels", -1) < 1);
        }
        if (engine::Text* t = challengeScoreText.get()) t->setText("0");
    });
    bus.addObserver(owner, "touchDown", [] {});
    bus.addObserver(owner, "nextLevel", [this](const engine::Value& level) {
        if (engine::Text* t = levelText.get()) t->setText(std::to_string(level.as<int>()));
    });
    if (engine::Text* t = playerScoreText.get()) t->setText("0");
}

void HUD::update() {
    // The controller writes the challenge counter's text (time left, kills left).
    if (const SkerrowinControl* control = SkerrowinControl::find()) {
        engine::Text* t = challengeScoreText.get();
        // Compared first so that the text is set only when it differs, not on every frame.
        if (t != nullptr && t->text() != control->challengeScoreText)
            t->setText(control->challengeScoreText);
    }
    const bool key = engine::Input::getKeyDown(engine::KeyCode::Escape) ||
                     engine::Input::getKeyDown(static_cast<engine::KeyCode>('p'));
    // The keys press the pause button of a round in progress; over the options they wait.
    if (key && SkerrowinControl::inGameplay && !MenuController::panelIsShowing("OptionsMenu"))
        Pause();
}

void HUD::Pause() {
    // Flips the state first; the branches below then read the new state, so one method serves both
    // pausing and resuming.
    SkerrowinControl::setPaused(!SkerrowinControl::paused());
    SoundController* sound = SoundController::find();
    if (SkerrowinControl::paused()) {
        if (sound != nullptr) sound->pauseSFX();
        MenuController::showUI("PausePanel");
    } else {
        if (sound != nullptr) sound->unPauseSFX();
        MenuController::hideUI("PausePanel");
    }
}

// ---- PausePanel ----

void PausePanel::Unpause() {
    // Goes through the HUD so that the sound effects resume as well. Pause() is a toggle, so this
    // relies on the round being paused when the button is pressed. Without a HUD the flag and the
    // panel are reset directly.
    if (HUD* hud = HUD::find()) {
        hud->Pause();
        return;
    }
    SkerrowinControl::setPaused(false);
    MenuController::hideUI("PausePanel");
}

void PausePanel::ShowSettings() {
    MenuController::showUI("OptionsMenu", engine::Value(true));
}

}  // namespace Skerrowin
