/*
 * Turns panel moves and button presses into session starts, shares, offer banners, analytics
 * events and menu changes. The panels hold little state of their own: score, coins, available
 * offers and the active puzzle are read from shared singletons at the moment they are needed, with
 * a fallback where a singleton may be null. A buttonWasPressed flag, normally cleared when a panel
 * moves in, stops a second press from repeating an action, so a panel's move-in has to run before
 * its buttons work again. The two challenge clocks decide at move-in whether they are visible and
 * then redraw themselves in update.
 */
#include "games/vexlet/vexlet_panels.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdlib>

#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/ui/event_system.h"
#include "engine/ui/rect_transform.h"
#include "framework/core/config/environment_controller.h"
#include "framework/core/events/notification_server.h"
#include "framework/core/log/zdebug.h"
#include "framework/core/state/per_game_storage.h"
#include "framework/core/util/list_extensions.h"
#include "framework/presentation/localization/localization_controller.h"
#include "framework/presentation/menu/menu_controller.h"
#include "framework/presentation/panels/close_button.h"
#include "framework/presentation/panels/link_opener.h"
#include "framework/services/ads/ad_network_controller.h"
#include "framework/services/analytics/fernlot_analytics_controller.h"
#include "games/vexlet/playtime_overseer.h"
#include "games/vexlet/puzzle.h"
#include "shell/challenges/challenge_manager.h"
#include "shell/moregames/more_games_controller.h"
#include "shell/rateshare/share_controller.h"

namespace Vexlet {

namespace {

// May be null, so each caller tests the result before logging; the rest of a button's work goes on
// without analytics.
FernlotAnalyticsController* analytics() {
    return FernlotAnalyticsController::instance();
}

// Without a storage object the count is 0, which keeps the coin text and the doubler check usable.
int coinsThisPlaythrough() {
    GameSpecificStorage* storage = GameSpecificStorage::instance();
    return storage != nullptr ? storage->CoinCountThisPlaythrough() : 0;
}

int score() {
    PlaytimeOverseer* driver = PlaytimeOverseer::instance();
    return driver != nullptr ? driver->Score() : 0;
}

// Replaces every occurrence of mark. The search resumes after the inserted text, so a replacement
// that itself contains the mark is not replaced again: "<1> of <1>" with "12" becomes "12 of <1>",
// resumes at index 2 and ends as "12 of 12". The mark must not be empty, because an empty one is
// found at every position and the loop would not end.
std::string replaceMark(std::string text, std::string_view mark, const std::string& with) {
    for (std::size_t at = text.find(mark); at != std::string::npos;
         at = text.find(mark, at + with.size())) {
        text.replace(at, mark.size(), with);
    }
    return text;
}

// Shares a text picked from `keys`, localised, with "<1>" replaced by the score. Nothing
// is shared without keys.
void shareWithScore(const std::vector<std::string>& keys) {
    if (keys.empty()) return;
    const std::string key = ListExtensions::PickRandom(keys);
    // A key without a localised text yields an empty string, and the screenshot is still shared.
    const std::string text = LocalizationController::stringForKey(key).value_or("");
    ShareController::ShareScreenshot(replaceMark(text, "<1>", std::to_string(score())));
}

// Without a driver this returns an empty event object rather than a null pointer, so the logging
// calls get a valid one.
std::shared_ptr<engine::AnalyticsEventData> levelData() {
    PlaytimeOverseer* driver = PlaytimeOverseer::instance();
    return driver != nullptr ? driver->levelData() : std::make_shared<engine::AnalyticsEventData>();
}

// The flag travels as text; "False" stands in when there is no driver.
std::string continueFlag() {
    PlaytimeOverseer* driver = PlaytimeOverseer::instance();
    return driver != nullptr ? driver->continueFlag() : std::string("False");
}

// The event system's selected object: the button pressed last.
engine::GameObject* selectedObject() {
    engine::EventSystem* events = engine::EventSystem::current();
    return events != nullptr ? events->currentSelectedGameObject() : nullptr;
}

}  // namespace

// ---- Main menu ----------------------------------------------------------------------------

void MainMenuUI::panelWillMoveIn() {
    MainMenu::panelWillMoveIn();
    // Checked at each move-in, so a tutorial finished during a session brings the button up on the
    // next visit to the menu.
    if (engine::GameObject* challenges = challengesButton.get())
        challenges->setActive(PlaytimeOverseer::playerHasCompletedFTUE());
}

void MainMenuUI::PlayButtonWasPressed() {
    // Only the press the base accepts starts a session: a second press before the menu
    // has moved in again would start a second one.
    const bool accepted = !buttonWasPressed;
    // The flag is sampled above this call because the base changes it; read afterwards, an
    // accepted press would look like a repeated one.
    MainMenu::PlayButtonWasPressed();
    if (!accepted) return;
    if (PlaytimeOverseer* driver = PlaytimeOverseer::instance()) driver->startNewSession();
}

void MainMenuUI::ShareButtonWasPressed() {
    MainMenu::ShareButtonWasPressed();
    if (GameSpecificStorage* storage = GameSpecificStorage::instance())
        shareWithScore(storage->pregameShareMessageKeys);
}

// ---- Game over ----------------------------------------------------------------------------

void GameOverUI::panelWillMoveIn() {
    // Clears the press flag for this showing, then hides the banners before one is chosen, so a
    // banner left over from the previous game over cannot stay up beside the new one.
    buttonWasPressed = false;
    hideAllBanners();
    if (engine::GameObject* banner = getBannerToShow()) banner->setActive(true);
    GameOver::panelWillMoveIn();
}

// Picks the banner by priority: continue, coin doubler, cross-promotion, then the mailing list as
// the last resort. Except for cross-promotion, choosing a banner also logs its offer, so call this
// once per showing; a second call would log again and might choose differently. The result is null
// when the chosen banner is not set in the scene.
engine::GameObject* GameOverUI::getBannerToShow() {
    PlaytimeOverseer* driver = PlaytimeOverseer::instance();
    AdNetworkController& ads = AdNetworkController::instance();
    FernlotAnalyticsController* a = analytics();
    const std::string coins = std::to_string(coinsThisPlaythrough());
    const std::string scoreText = std::to_string(score());
    const std::string network(PlaytimeOverseer::kAdNetwork);
    // A continue needs both a driver that still allows one and a video ready to play; if either is
    // missing, the doubler is considered next.
    if (driver != nullptr && driver->ContinueAvailable &&
        ads.isVideoAdAvailable(kContinuePlacement)) {
        if (a != nullptr)
            a->logEventContinueOffer(coins, scoreText, kContinuePlacement, network, levelData());
        return continueBanner.get();
    }
    // The threshold is inclusive: with a configured value of 20, a round of 20 coins qualifies and
    // one of 19 does not.
    if (driver != nullptr &&
        coinsThisPlaythrough() >= EnvironmentController::intForKey("coinDoublerThreshold") &&
        driver->CoinDoublerAvailable && ads.isVideoAdAvailable(kDoublerPlacement)) {
        if (a != nullptr)
            a->logEventCoinDoublerOffer(coins, scoreText, kDoublerPlacement, network, levelData());
        if (engine::GameObject* banner = coinDoublerBanner.get()) {
            // The label is filled in before the banner is shown, so its "<1>" already reads as
            // this round's coin count. A banner without a text is still offered.
            if (auto* text = banner->getComponentInChildren<engine::Text>(true)) {
                const std::string pattern =
                    LocalizationController::stringForKey("banner_coin_doubler").value_or("");
                text->setText(replaceMark(pattern, "<1>", coins));
            }
        }
        return coinDoublerBanner.get();
    }
    MoreGamesController* moreGames = MoreGamesController::instance();
    // The random draw comes last in the condition, so it is made only when there is something to
    // promote. A draw of 0.3 shows the promotion; 0.5 or more falls through to the mailing list.
    if (moreGames != nullptr && moreGames->anythingToShow() && engine::Random::value() < 0.5f)
        return moreGamesBanner.get();
    if (a != nullptr) a->logEventMailingListOffer();
    return signupForMailingListBanner.get();
}

void GameOverUI::PlayButtonWasPressed() {
    if (buttonWasPressed) return;
    // Set before the base runs, so a repeated press neither logs a second restart nor reaches the
    // base again.
    buttonWasPressed = true;
    if (FernlotAnalyticsController* a = analytics()) {
        const engine::Text* text = yourScoreText.get();
        // The logged score is the text on the panel's label, not the driver's current score; "0"
        // is sent when there is no label.
        a->logEventRestartGame(text != nullptr ? text->text() : std::string("0"), continueFlag());
    }
    GameOver::PlayButtonWasPressed();
}

void GameOverUI::ShareButtonWasPressed() {
    ZDebug::LogWhite("[GameOverUI] Share button was pressed.");
    if (FernlotAnalyticsController* a = analytics()) a->logEventShareClick("GameOver");
    if (GameSpecificStorage* storage = GameSpecificStorage::instance())
        shareWithScore(storage->postgameShareMessageKeys);
}

void GameOverUI::ContinueButtonWasPressed() {
    // The base takes one press per move-in; the click is logged for that one.
    if (!buttonWasPressed) {
        if (FernlotAnalyticsController* a = analytics())
            a->logEventContinueClick(std::to_string(coinsThisPlaythrough()),
                                     std::to_string(score()), kContinuePlacement,
                                     std::string(PlaytimeOverseer::kAdNetwork), levelData());
    }
    // The flag is left for the base to set. Setting it above would make the base treat this very
    // press as a repeat and drop it.
    GameOver::ContinueButtonWasPressed();
}

void GameOverUI::DoubleCoinsButtonWasPressed() {
    if (!buttonWasPressed) {
        if (FernlotAnalyticsController* a = analytics())
            a->logEventCoinDoublerClick(std::to_string(coinsThisPlaythrough()), kDoublerPlacement,
                                        std::string(PlaytimeOverseer::kAdNetwork), levelData());
    }
    // As with the continue, the base is called on every press and decides by the flag whether to
    // act.
    GameOver::DoubleCoinsButtonWasPressed();
}

void GameOverUI::ContinueAdWasCompleted(int amount) {
    // Both totals are read and logged before continueSession runs, so the events describe the
    // round as it stood when the video ended.
    const std::string coins = std::to_string(coinsThisPlaythrough());
    const std::string scoreText = std::to_string(score());
    if (FernlotAnalyticsController* a = analytics()) {
        a->logEventRoundContinue(coins, scoreText, levelData());
        a->logEventContinueComplete(coins, scoreText, kContinuePlacement,
                                    std::string(PlaytimeOverseer::kAdNetwork), levelData());
    }
    if (PlaytimeOverseer* driver = PlaytimeOverseer::instance()) {
        // Withdraws the offer before the session resumes, so the next game over skips the continue
        // branch in getBannerToShow.
        driver->ContinueAvailable = false;
        driver->continueSession();
    }
    GameOver::ContinueAdWasCompleted(amount);
}

void GameOverUI::DoubleCoinsAdWasCompleted(int amount) {
    ZDebug::LogPink("[GameOverUI] Doubling coins");
    // Logged before the base handles the reward, so the event carries the coin count from before
    // that step.
    if (FernlotAnalyticsController* a = analytics())
        a->logEventCoinDoublerComplete(std::to_string(coinsThisPlaythrough()), kDoublerPlacement,
                                       std::string(PlaytimeOverseer::kAdNetwork), levelData());
    if (PlaytimeOverseer* driver = PlaytimeOverseer::instance())
        driver->CoinDoublerAvailable = false;
    GameOver::DoubleCoinsAdWasCompleted(amount);
    // The panel stays up after the doubler: its own Play must still take the way back.
    buttonWasPressed = false;
}

// ---- Game view, developer options, score --------------------------------------------------

void GameViewUI::OptionsButtonWasPressed() {
    GameView::OptionsButtonWasPressed();
}

void DevOptionsUI::PickPuzzleWasPressed() {
    if (buttonWasPressed) return;
    buttonWasPressed = true;
    // The two panels trade places: the developer options go away before the picker comes up, and
    // PuzzleWasPicked does the reverse.
    MenuController::hideUI("DevOptionsPanel");
    MenuController::showUI("PickPuzzle");
}

void GameScoreDisplay::start() {
    // Puts the current score on the label at once; otherwise it would keep its scene text until
    // the first score notification.
    ScoreChanged(engine::Value(score()));
    ScoreDisplay::start();
}

// ---- Puzzle picker ------------------------------------------------------------------------

void PickPuzzleUI::panelWillMoveIn() {
    buttonWasPressed = false;
    // The buttons outlive the panel's visits, so building them again would stack a second set on
    // top of the first.
    if (!built_) buildButtons();
}

// Makes one button per puzzle by copying the template, then hides the template. The built_ flag is
// set first, so this runs once per panel object even when it returns early.
void PickPuzzleUI::buildButtons() {
    built_ = true;
    PlaytimeOverseer* driver = PlaytimeOverseer::instance();
    if (driver != nullptr) puzzles = driver->getPuzzles();
    engine::GameObject* original = buttonTemplate.get();
    engine::GameObject* parent = buttonParent.get();
    if (original == nullptr || parent == nullptr) return;
    int row = 0;
    for (const engine::Ref<Puzzle>& entry : puzzles) {
        const Puzzle* puzzle = entry.get();
        // An empty reference is skipped without advancing row, so it leaves no gap in the column.
        if (puzzle == nullptr) continue;
        engine::GameObject* copy = engine::instantiate(original, parent->transform());
        copy->setActive(true);
        copy->setName(puzzle->gameObject()->name());
        if (auto* rect = copy->getComponent<engine::RectTransform>()) {
            // A copy starts at the template's position and moves down by its row. With the default
            // spacing of 160 and a template at y = 0, the first three buttons sit at 0, -160 and
            // -320.
            const engine::Vector2 at = rect->anchoredPosition();
            rect->setAnchoredPosition(
                engine::Vector2(at.x, at.y - buttonSpacing * static_cast<float>(row)));
        }
        // The label must be exactly the puzzle's object name, because PuzzleWasPicked passes this
        // text to startNewSession to say which puzzle to start.
        if (auto* text = copy->getComponentInChildren<engine::Text>(true))
            text->setText(puzzle->gameObject()->name());
        ++row;
    }
    // Hidden only after the copying, since the template names no puzzle and must not be offered as
    // a choice.
    original->setActive(false);
}

// Returns to the developer options, then starts a session on the puzzle named by the pressed
// button. The selection is read after the panels have switched, so hiding and showing panels must
// leave it in place. If no label is found, an error is logged and no session starts, but the
// panels have already changed.
void PickPuzzleUI::PuzzleWasPicked() {
    if (buttonWasPressed) return;
    buttonWasPressed = true;
    MenuController::hideUI("PickPuzzle");
    MenuController::showUI("DevOptionsPanel");
    // The pressed button is the event system's selected object; its text names the puzzle.
    engine::GameObject* pressed = selectedObject();
    const engine::Text* text =
        pressed != nullptr ? pressed->getComponentInChildren<engine::Text>(true) : nullptr;
    if (text == nullptr) {
        ZDebug::LogError("[PickPuzzleUI] No pressed button names a puzzle");
        return;
    }
    if (PlaytimeOverseer* driver = PlaytimeOverseer::instance())
        driver->startNewSession(text->text());
}

// ---- Mailing list -------------------------------------------------------------------------

void MailingListSignupUI::panelWillMoveIn() {
    buttonWasPressed = false;
    if (CloseButton* close = CloseButton::instance()) {
        // The handler holds a reference that it checks on each call instead of a bare pointer,
        // because the close button can outlive this panel; once the panel is gone the handler does
        // nothing.
        engine::Ref<MailingListSignupUI> self = this;
        close->closeButtonHandler = [self] {
            if (MailingListSignupUI* panel = self.get()) panel->CancelButtonWasPressed();
        };
    }
}

void MailingListSignupUI::OKButtonWasPressed() {
    if (buttonWasPressed) return;
    buttonWasPressed = true;
    MenuController::popUI();
    // The close button is a shared object outside this panel, so popping the panel is not enough
    // and it is hidden separately, here and on cancel.
    CloseButton::show(false);
    // After the panel has gone: an address that cannot be opened shows the error panel.
    LinkOpener::open(EnvironmentController::stringForKey(urlSignUpForMailingList),
                     "MailingListSignupUI");
}

void MailingListSignupUI::CancelButtonWasPressed() {
    MenuController::popUI();
    CloseButton::show(false);
}

// ---- Countdown and time limit -------------------------------------------------------------

void CountdownDisplay::show(bool visible) {
    if (engine::Text* text = countdownText.get()) text->gameObject()->setActive(visible);
}

void CountdownDisplay::panelWillMoveIn() {
    // The default of -1 marks a challenge without a survive condition; it fails the "> 0" test
    // below, so the clock stays hidden.
    countdownTime = ChallengeManager::GetCondition<float>("survive for seconds", -1.0f);
    const PlaytimeOverseer* driver = PlaytimeOverseer::instance();
    const bool shown = driver != nullptr && driver->ChallengeMode && countdownTime > 0.0f;
    show(shown);
    if (shown) {
        // Shows the full time to two decimals, for example 30 as "30.00". It stands still until
        // the level starts, because update returns while countingDown is false.
        if (engine::Text* text = countdownText.get())
            text->setText(fmt::format("{:.2f}", countdownTime));
    }
    NotificationServer& bus = NotificationServer::instance();
    // The panel can move in again before a level has started; the check keeps a second observer
    // from being added. The callback captures this, so it must be removed before the component
    // dies, which onDestroy does.
    if (!bus.observerExists(gameObject(), "PlayerStartedLevel"))
        bus.addObserver(gameObject(), "PlayerStartedLevel", [this] { PlayerStartedLevel(); });
}

void CountdownDisplay::PlayerStartedLevel() {
    const PlaytimeOverseer* driver = PlaytimeOverseer::instance();
    // The condition is read afresh, so the countdown starts from the full time of the challenge in
    // force at the first tap.
    const float survive = ChallengeManager::GetCondition<float>("survive for seconds", -1.0f);
    if (driver == nullptr || !driver->ChallengeMode || !(survive > 0.0f)) return;
    countingDown = true;
    countdownTime = survive;
    show(true);
    // Stops listening once the countdown runs, so a later level start cannot reset it; the next
    // move-in subscribes again.
    NotificationServer::instance().removeObserver(gameObject(), "PlayerStartedLevel");
}

void CountdownDisplay::update() {
    const PlaytimeOverseer* driver = PlaytimeOverseer::instance();
    if (driver == nullptr || !driver->ChallengeMode || !countingDown) return;
    show(true);
    // Held at zero, so a frame longer than the time left shows "0.00" and not a negative time:
    // 0.01 left and a step of 0.02 give 0.
    countdownTime = std::max(countdownTime - engine::Time::deltaTime(), 0.0f);
    if (engine::Text* text = countdownText.get())
        text->setText(fmt::format("{:.2f}", countdownTime));
}

// Undoes both possible states, waiting for the first tap and counting, so the next move-in starts
// from a hidden, stopped clock.
void CountdownDisplay::panelWillMoveOut() {
    NotificationServer::instance().removeObserver(gameObject(), "PlayerStartedLevel");
    show(false);
    countingDown = false;
    countdownTime = -1.0f;
}

void CountdownDisplay::onDestroy() {
    NotificationServer::instance().removeObserver(gameObject(), "PlayerStartedLevel");
}

std::string TimeLimitDisplay::clockText(int seconds) {
    // Formats the sign apart from the digits, so that a negative part still has two digits after
    // its minus.
    const auto part = [](int value) {
        return value < 0 ? fmt::format("-{:02}", -value) : fmt::format("{:02}", value);
    };
    // Division and remainder both round towards zero, so they share the sign of seconds: 75 gives
    // "01:15", -5 gives "00:-05" and -75 gives "-01:-15". Minutes are not carried into hours, so
    // 3600 reads "60:00".
    return part(seconds / 60) + ":" + part(seconds % 60);
}

void TimeLimitDisplay::show(bool visible) {
    if (engine::Text* text = timeLimitText.get()) text->gameObject()->setActive(visible);
}

void TimeLimitDisplay::panelWillMoveIn() {
    const int limit = ChallengeManager::GetCondition<int>("time limit", -1);
    const PlaytimeOverseer* driver = PlaytimeOverseer::instance();
    const bool shown = limit > 0 && driver != nullptr && driver->ChallengeMode;
    show(shown);
    // Until a game is in progress the label shows the challenge's whole limit; update then
    // replaces it with the time left to the puzzle's deadline.
    if (shown) {
        if (engine::Text* text = timeLimitText.get()) text->setText(clockText(limit));
    }
}

void TimeLimitDisplay::update() {
    const PlaytimeOverseer* driver = PlaytimeOverseer::instance();
    engine::Text* text = timeLimitText.get();
    // A hidden label ends the update here, so once show(false) has run the clock stays off until a
    // later move-in shows it again.
    if (driver == nullptr || !driver->ChallengeMode || text == nullptr ||
        !text->gameObject()->activeSelf() || !driver->gameInProgress) {
        return;
    }
    const Puzzle* puzzle = driver->activePuzzle.get();
    // A puzzle without a deadline has nothing to count down.
    if (puzzle == nullptr || !(puzzle->failAtTime > 0.0f)) {
        show(false);
        return;
    }
    // The deadline is a point on the game clock, not a duration, so the time left is a difference.
    // The cast drops the fraction: a deadline of 50 at time 37.1 leaves 12.9 and shows "00:12".
    // Past the deadline the value turns negative.
    const int remaining = static_cast<int>(puzzle->failAtTime - engine::Time::time());
    text->setText(clockText(remaining));
}

void TimeLimitDisplay::panelDidMoveOut() {
    show(false);
}

}  // namespace Vexlet
