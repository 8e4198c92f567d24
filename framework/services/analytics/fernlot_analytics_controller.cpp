/*
 * Fills a working dictionary for each game event and passes it, with the event's name, to the
 * facade in the base class. An event operation runs in three steps that must keep their order:
 * readiness is tested and analyticsDictCache prepared (mostly through beginEvent), the operation
 * sets its own keys, and AnalyticsController::logEvent sends the result. The one dictionary is
 * shared by these operations, so an event has to be built and sent before the next begins. Booting
 * has two stages: bootstrap registers an observer and releases the boot chain, and
 * analyticsCanBoot later starts the facade.
 */
#include "framework/services/analytics/fernlot_analytics_controller.h"

#include <string>

#include "engine/core/console.h"
#include "engine/core/game_object.h"
#include "framework/core/events/notification_server.h"
#include "framework/core/log/zdebug.h"

namespace {
// Has to equal the posted notification's name exactly. Registration and removal both use this
// constant, so the removal looks for the same name that was registered.
constexpr const char* kAnalyticsCanBoot = "AnalyticsCanBootNotification";
}

// The stored handle is tried before the scene search, so the search runs only while no live
// controller is known. Callers must be ready for a null result.
FernlotAnalyticsController* FernlotAnalyticsController::instance() {
    // A handle whose object is gone, or the empty one left by a failed search, yields null here
    // and leads on to a new search.
    if (engine::Object* cached = engine::Object::resolve(sharedInstance)) {
        // The cast needs no type check because sharedInstance is private and is assigned only
        // below, from a FernlotAnalyticsController.
        return static_cast<FernlotAnalyticsController*>(cached);
    }
    FernlotAnalyticsController* found = engine::findObjectOfType<FernlotAnalyticsController>();
    // A failed search stores the empty handle as well, so a handle to a destroyed controller does
    // not stay behind.
    sharedInstance = found != nullptr ? found->handle() : engine::ObjectHandle{};
    if (found == nullptr) {
        // A failure is not remembered, so this line is written again on each call that finds no
        // controller.
        ZDebug::LogError(
            "[FernlotAnalyticsController] Could not locate a FernlotAnalyticsController object. "
            "You have to have "
            "exactly one FernlotAnalyticsController in the scene.");
    }
    return found;
}

// Does not start the facade. It only arranges for analyticsCanBoot to do so, which lets the rest
// of the boot chain go on without waiting for analytics.
void FernlotAnalyticsController::bootstrap(Completion completion) {
    // Registered under this component's game object, the same key that analyticsCanBoot passes for
    // removal. The lambda holds a bare this, so it relies on the controller being alive when the
    // notification arrives.
    NotificationServer::instance().addObserver(gameObject(), kAnalyticsCanBoot,
                                               [this] { analyticsCanBoot(); });
    // Called after the observer is in place: if the completion leads straight to the notification
    // being posted, the observer is there to receive it. An empty completion is accepted and
    // skipped.
    if (completion) completion();
}

// Second stage of booting, run by the observer that bootstrap registered. Until the facade has
// become ready through this step, the event operations drop their events.
void FernlotAnalyticsController::analyticsCanBoot() {
    // Removed before the facade boots, so that a later post of the same notification does not boot
    // it a second time.
    NotificationServer::instance().removeObserver(gameObject(), kAnalyticsCanBoot);
    // The base class must be named here: a plain bootstrap call would reach the override above,
    // register the observer again and leave the facade unbooted. The callback is empty because the
    // chain's own completion was already called in bootstrap.
    AnalyticsController::bootstrap([] {});
}

// Callers must stop when this returns false: the dictionary then still holds whatever the previous
// event left in it, and sending it would report old data under a new name.
bool FernlotAnalyticsController::beginEvent(const EventData& analyticsEventData,
                                            std::string_view logText) {
    // Tested before anything is changed, so a refused event leaves both the cache and the caller's
    // map as they were and writes no console line. The event is dropped, not queued for later.
    if (!ready()) return false;
    // Runs even when a caller's map is about to take over. Say one event brings map A and the next
    // brings map B: the cache is still A, so A is emptied here and B becomes the cache; a third
    // event without a map empties B and reuses it. A caller should therefore hand over a new map
    // for each event and not expect its entries to last.
    analyticsDictCache->clear();
    // Shares the caller's map instead of copying it, so the keys set afterwards appear in that map
    // too. With a map holding score "5" and mode "hard", an event whose own score is "120" is sent
    // with score "120" and mode "hard". A null pointer keeps the emptied cache; a map that is
    // present but empty still replaces it.
    if (analyticsEventData) analyticsDictCache = analyticsEventData;
    // Written before the event's keys are set and before it is sent, so the line shows that the
    // event passed the readiness test, not that a provider accepted it. The view is turned into a
    // string because the text is joined with +.
    engine::Console::info("[FernlotAnalyticsController] " + std::string(logText));
    return true;
}

// The flag is left unnamed because it is not used: events are flushed both when the application is
// paused and when it resumes.
void FernlotAnalyticsController::onApplicationPause(bool) {
    if (sendAnalytics) flushEvents();
}

// Last chance to push out events that are still waiting when the application ends. Like the pause
// handler it tests the sendAnalytics switch and not ready().
void FernlotAnalyticsController::onApplicationQuit() {
    if (sendAnalytics) flushEvents();
}

// The pattern for the operations below. A call with wallet "250", high score "1200" and
// collectible "3" and no map sends exactly three entries: current_wallet "250", high_score "1200"
// and current_collectible_selected "3".
void FernlotAnalyticsController::logEventGameStart(std::string_view currentWalletAmount,
                                                   std::string_view highScore,
                                                   std::string_view currentCollectibleIndex,
                                                   EventData analyticsEventData) {
    if (!beginEvent(analyticsEventData, "Game start")) return;
    // The string copies the viewed characters at once, so a caller's view needs to stay valid only
    // while the operation runs. Values go out as the text received; nothing is parsed or checked,
    // and an empty text is still set as an entry.
    analyticsDictCache->set("current_wallet", std::string(currentWalletAmount));
    analyticsDictCache->set("high_score", std::string(highScore));
    analyticsDictCache->set("current_collectible_selected", std::string(currentCollectibleIndex));
    // Sends the dictionary by reference and does not empty it afterwards. The entries stay in the
    // cache, and in the caller's map if one was given, until the next event is prepared.
    AnalyticsController::logEvent(Event::GAME_START, *analyticsDictCache);
}

// Both values are plain texts of the same type, so swapped arguments would compile and send the
// score under continue_available. The same care is needed in the other operations with several
// text parameters.
void FernlotAnalyticsController::logEventRestartGame(std::string_view score,
                                                     std::string_view continueAvailable,
                                                     EventData analyticsEventData) {
    if (!beginEvent(analyticsEventData, "Restart game")) return;
    analyticsDictCache->set("score", std::string(score));
    analyticsDictCache->set("continue_available", std::string(continueAvailable));
    AnalyticsController::logEvent(Event::GAME_RESTART, *analyticsDictCache);
}

// Uses the same collectible key as the game start event, so the two can be compared by the
// selected collectible. The challenge name goes out under "challenge", as in the challenge and
// level events.
void FernlotAnalyticsController::logEventRoundStart(std::string_view challengeName,
                                                    std::string_view currentCollectibleIndex,
                                                    EventData analyticsEventData) {
    if (!beginEvent(analyticsEventData, "Round start")) return;
    analyticsDictCache->set("challenge", std::string(challengeName));
    analyticsDictCache->set("current_collectible_selected", std::string(currentCollectibleIndex));
    AnalyticsController::logEvent(Event::ROUND_START, *analyticsDictCache);
}

// The playthrough's coins are sent as coins_collected. The key is shorter than the parameter name
// and is shared with the round over, level and continue events, so renaming it here alone would
// split the data.
void FernlotAnalyticsController::logEventRoundContinue(std::string_view coinsThisPlaythrough,
                                                       std::string_view score,
                                                       EventData analyticsEventData) {
    if (!beginEvent(analyticsEventData, "Round continue")) return;
    analyticsDictCache->set("coins_collected", std::string(coinsThisPlaythrough));
    analyticsDictCache->set("score", std::string(score));
    AnalyticsController::logEvent(Event::ROUND_CONTINUE, *analyticsDictCache);
}

// The console line reads "Round fail" while the event goes out as GAMEPLAY_ROUND_OVER; search a
// log for the former and the analytics data for the latter.
void FernlotAnalyticsController::logEventRoundOver(std::string_view coinsThisPlaythrough,
                                                   std::string_view score,
                                                   std::string_view challengeName,
                                                   EventData analyticsEventData) {
    if (!beginEvent(analyticsEventData, "Round fail")) return;
    analyticsDictCache->set("coins_collected", std::string(coinsThisPlaythrough));
    analyticsDictCache->set("challenge", std::string(challengeName));
    analyticsDictCache->set("score", std::string(score));
    AnalyticsController::logEvent(Event::ROUND_OVER, *analyticsDictCache);
}

// Start, fail and complete of a challenge each send only the challenge name, so the three events
// can be matched by that value. Anything more, such as a score, has to come in the caller's map.
void FernlotAnalyticsController::logEventChallengeStart(std::string_view challengeName,
                                                        EventData analyticsEventData) {
    if (!beginEvent(analyticsEventData, "Challenge start")) return;
    analyticsDictCache->set("challenge", std::string(challengeName));
    AnalyticsController::logEvent(Event::CHALLENGE_START, *analyticsDictCache);
}

// A challenge entry already in the caller's map is replaced by the argument, because the key is
// set after the map has become the cache.
void FernlotAnalyticsController::logEventChallengeFail(std::string_view challengeName,
                                                       EventData analyticsEventData) {
    if (!beginEvent(analyticsEventData, "Challenge fail")) return;
    analyticsDictCache->set("challenge", std::string(challengeName));
    AnalyticsController::logEvent(Event::CHALLENGE_FAIL, *analyticsDictCache);
}

// Nothing here checks that a start event was sent for this challenge. Keeping start and end events
// paired is up to the caller.
void FernlotAnalyticsController::logEventChallengeComplete(std::string_view challengeName,
                                                           EventData analyticsEventData) {
    if (!beginEvent(analyticsEventData, "Challenge complete")) return;
    analyticsDictCache->set("challenge", std::string(challengeName));
    AnalyticsController::logEvent(Event::CHALLENGE_COMPLETE, *analyticsDictCache);
}

// Here coins_collected carries the coins of the current round as the caller gives them, while the
// level events fill the same key from a playthrough count. Keep this in mind when the values are
// compared.
void FernlotAnalyticsController::logEventQuitToMenu(std::string_view coinsCollectedThisRound,
                                                    std::string_view score,
                                                    std::string_view challengeName,
                                                    std::string_view continueAvailable,
                                                    EventData analyticsEventData) {
    if (!beginEvent(analyticsEventData, "Quit to menu")) return;
    analyticsDictCache->set("coins_collected", std::string(coinsCollectedThisRound));
    analyticsDictCache->set("score", std::string(score));
    analyticsDictCache->set("challenge", std::string(challengeName));
    analyticsDictCache->set("continue_available", std::string(continueAvailable));
    AnalyticsController::logEvent(Event::QUIT_TO_MENU, *analyticsDictCache);
}

// Sends the same four keys as the fail and complete events below, which lets a level's start and
// outcome be compared field by field. A key added to one of the three usually belongs in the
// others.
void FernlotAnalyticsController::logEventLevelStart(std::string_view coinsThisPlaythrough,
                                                    std::string_view score,
                                                    std::string_view challengeName,
                                                    std::string_view continueAvailable,
                                                    EventData analyticsEventData) {
    if (!beginEvent(analyticsEventData, "Level start")) return;
    analyticsDictCache->set("coins_collected", std::string(coinsThisPlaythrough));
    analyticsDictCache->set("score", std::string(score));
    analyticsDictCache->set("challenge", std::string(challengeName));
    analyticsDictCache->set("continue_available", std::string(continueAvailable));
    AnalyticsController::logEvent(Event::LEVEL_START, *analyticsDictCache);
}

// Differs from the start and complete events only in its name and console text. The score and
// coins are whatever the caller passes at that moment; no difference from the level's start is
// worked out.
void FernlotAnalyticsController::logEventLevelFail(std::string_view coinsThisPlaythrough,
                                                   std::string_view score,
                                                   std::string_view challengeName,
                                                   std::string_view continueAvailable,
                                                   EventData analyticsEventData) {
    if (!beginEvent(analyticsEventData, "Level fail")) return;
    analyticsDictCache->set("coins_collected", std::string(coinsThisPlaythrough));
    analyticsDictCache->set("score", std::string(score));
    analyticsDictCache->set("challenge", std::string(challengeName));
    analyticsDictCache->set("continue_available", std::string(continueAvailable));
    AnalyticsController::logEvent(Event::LEVEL_FAIL, *analyticsDictCache);
}

// Whether a continue is available is sent for a completed level as well, so this event keeps the
// same set of keys as a failed one.
void FernlotAnalyticsController::logEventLevelComplete(std::string_view coinsThisPlaythrough,
                                                       std::string_view score,
                                                       std::string_view challengeName,
                                                       std::string_view continueAvailable,
                                                       EventData analyticsEventData) {
    if (!beginEvent(analyticsEventData, "Level complete")) return;
    analyticsDictCache->set("coins_collected", std::string(coinsThisPlaythrough));
    analyticsDictCache->set("score", std::string(score));
    analyticsDictCache->set("challenge", std::string(challengeName));
    analyticsDictCache->set("continue_available", std::string(continueAvailable));
    AnalyticsController::logEvent(Event::LEVEL_COMPLETE, *analyticsDictCache);
}

// The parameters come as collectible first and wallet second, but are set in the opposite order
// below. Setting order has no effect, since the keys differ; argument order does.
void FernlotAnalyticsController::logEventCollectibleUnlocked(std::string_view collectibleIndex,
                                                             std::string_view currentWalletAmount,
                                                             EventData analyticsEventData) {
    if (!beginEvent(analyticsEventData, "Collectible unlocked")) return;
    analyticsDictCache->set("current_wallet", std::string(currentWalletAmount));
    // Uses collectible_unlocked and not current_collectible_selected, which keeps the newly gained
    // collectible apart from the one in use.
    analyticsDictCache->set("collectible_unlocked", std::string(collectibleIndex));
    AnalyticsController::logEvent(Event::COLLECTIBLE_UNLOCKED, *analyticsDictCache);
}

// The location text tells apart several share buttons that report under one event name. It is free
// text, so each button must use the same spelling every time.
void FernlotAnalyticsController::logEventShareClick(std::string_view buttonLocation,
                                                    EventData analyticsEventData) {
    if (!beginEvent(analyticsEventData, "Share click")) return;
    analyticsDictCache->set("button_location", std::string(buttonLocation));
    AnalyticsController::logEvent(Event::SHARE_CLICK, *analyticsDictCache);
}

// Shares the button_location key with the share and mailing list clicks; the event name alone says
// which kind of button was pressed.
void FernlotAnalyticsController::logEventRateMeClick(std::string_view buttonLocation,
                                                     EventData analyticsEventData) {
    if (!beginEvent(analyticsEventData, "Rate me click")) return;
    analyticsDictCache->set("button_location", std::string(buttonLocation));
    AnalyticsController::logEvent(Event::RATE_ME_CLICK, *analyticsDictCache);
}

// Has no keys of its own. Without a caller's map an empty dictionary is sent, because beginEvent
// has cleared the previous event's entries.
void FernlotAnalyticsController::logEventMailingListOffer(EventData analyticsEventData) {
    if (!beginEvent(analyticsEventData, "Offered mailing list button")) return;
    AnalyticsController::logEvent(Event::MAILING_LIST_OFFER, *analyticsDictCache);
}

// Adds the location that the offer event lacks, so an offer and a click can be matched by location
// only if the offer's caller supplies button_location in its map.
void FernlotAnalyticsController::logEventMailingListClick(std::string_view buttonLocation,
                                                          EventData analyticsEventData) {
    if (!beginEvent(analyticsEventData, "Mailing list button click")) return;
    analyticsDictCache->set("button_location", std::string(buttonLocation));
    AnalyticsController::logEvent(Event::MAILING_LIST_CLICK, *analyticsDictCache);
}

// The interstitial is described by three keys, ad_unit, ad_network and ad_interval, which the
// other interstitial ad events below repeat. The score is added because this ad comes in the
// middle of a game.
void FernlotAnalyticsController::logEventInterstitialMidGameShown(std::string_view score,
                                                                  std::string_view adUnit,
                                                                  std::string_view adNetwork,
                                                                  std::string_view adInterval,
                                                                  EventData analyticsEventData) {
    if (!beginEvent(analyticsEventData, "Mid-game interstitial shown")) return;
    analyticsDictCache->set("score", std::string(score));
    analyticsDictCache->set("ad_unit", std::string(adUnit));
    analyticsDictCache->set("ad_network", std::string(adNetwork));
    analyticsDictCache->set("ad_interval", std::string(adInterval));
    AnalyticsController::logEvent(Event::INTERSTITIAL_MID_GAME, *analyticsDictCache);
}

// Takes the same arguments in the same order as the shown event, so a caller can keep the values
// from the showing and pass them on when the ad is clicked.
void FernlotAnalyticsController::logEventInterstitialMidGameClicked(std::string_view score,
                                                                    std::string_view adUnit,
                                                                    std::string_view adNetwork,
                                                                    std::string_view adInterval,
                                                                    EventData analyticsEventData) {
    if (!beginEvent(analyticsEventData, "Mid-game interstitial clicked")) return;
    analyticsDictCache->set("score", std::string(score));
    analyticsDictCache->set("ad_unit", std::string(adUnit));
    analyticsDictCache->set("ad_network", std::string(adNetwork));
    analyticsDictCache->set("ad_interval", std::string(adInterval));
    AnalyticsController::logEvent(Event::INTERSTITIAL_MID_GAME_CLICKED, *analyticsDictCache);
}

// Sends no score, unlike the click event that follows it. A caller that wants one here can put a
// "score" entry in its map; beginEvent keeps it and no line below replaces it.
void FernlotAnalyticsController::logEventInterstitialPostGameShown(std::string_view adUnit,
                                                                   std::string_view adNetwork,
                                                                   std::string_view adInterval,
                                                                   EventData analyticsEventData) {
    if (!beginEvent(analyticsEventData, "Post-game interstitial shown")) return;
    analyticsDictCache->set("ad_unit", std::string(adUnit));
    analyticsDictCache->set("ad_network", std::string(adNetwork));
    analyticsDictCache->set("ad_interval", std::string(adInterval));
    AnalyticsController::logEvent(Event::INTERSTITIAL_POST_GAME, *analyticsDictCache);
}

// The score comes first here and is missing from the shown event, so the argument list of one
// cannot be reused unchanged for the other.
void FernlotAnalyticsController::logEventInterstitialPostGameClicked(std::string_view score,
                                                                     std::string_view adUnit,
                                                                     std::string_view adNetwork,
                                                                     std::string_view adInterval,
                                                                     EventData analyticsEventData) {
    if (!beginEvent(analyticsEventData, "Post-game interstitial clicked")) return;
    analyticsDictCache->set("score", std::string(score));
    analyticsDictCache->set("ad_unit", std::string(adUnit));
    analyticsDictCache->set("ad_network", std::string(adNetwork));
    analyticsDictCache->set("ad_interval", std::string(adInterval));
    AnalyticsController::logEvent(Event::INTERSTITIAL_POST_GAME_CLICKED, *analyticsDictCache);
}

// Sends the challenge name where the mid-game events send the score, so these ads can be grouped
// by the challenge they followed.
void FernlotAnalyticsController::logEventInterstitialPostChallengeShown(
    std::string_view challengeName, std::string_view adUnit, std::string_view adNetwork,
    std::string_view adInterval, EventData analyticsEventData) {
    if (!beginEvent(analyticsEventData, "Post-challenge interstitial shown")) return;
    analyticsDictCache->set("challenge", std::string(challengeName));
    analyticsDictCache->set("ad_unit", std::string(adUnit));
    analyticsDictCache->set("ad_network", std::string(adNetwork));
    analyticsDictCache->set("ad_interval", std::string(adInterval));
    AnalyticsController::logEvent(Event::INTERSTITIAL_POST_CHALLENGE, *analyticsDictCache);
}

// Sends the same keys as the shown event. Passing the same challenge and ad values to both lets
// clicks be set against showings for each challenge.
void FernlotAnalyticsController::logEventInterstitialPostChallengeClicked(
    std::string_view challengeName, std::string_view adUnit, std::string_view adNetwork,
    std::string_view adInterval, EventData analyticsEventData) {
    if (!beginEvent(analyticsEventData, "Post-challenge interstitial clicked")) return;
    analyticsDictCache->set("challenge", std::string(challengeName));
    analyticsDictCache->set("ad_unit", std::string(adUnit));
    analyticsDictCache->set("ad_network", std::string(adNetwork));
    analyticsDictCache->set("ad_interval", std::string(adInterval));
    AnalyticsController::logEvent(Event::INTERSTITIAL_POST_CHALLENGE_CLICKED, *analyticsDictCache);
}

// Leaves out ad_interval, which the interstitial ads carry. Each call sends one event; repeated
// showings of one banner are not merged here.
void FernlotAnalyticsController::logEventBannerShow(std::string_view adUnit,
                                                    std::string_view adNetwork,
                                                    EventData analyticsEventData) {
    if (!beginEvent(analyticsEventData, "Banner shown")) return;
    analyticsDictCache->set("ad_unit", std::string(adUnit));
    analyticsDictCache->set("ad_network", std::string(adNetwork));
    AnalyticsController::logEvent(Event::BANNER_SHOW, *analyticsDictCache);
}

// The ad unit and network are the only link to the matching show event, so both calls should be
// given the same texts.
void FernlotAnalyticsController::logEventBannerClick(std::string_view adUnit,
                                                     std::string_view adNetwork,
                                                     EventData analyticsEventData) {
    if (!beginEvent(analyticsEventData, "Banner clicked")) return;
    analyticsDictCache->set("ad_unit", std::string(adUnit));
    analyticsDictCache->set("ad_network", std::string(adNetwork));
    AnalyticsController::logEvent(Event::BANNER_CLICK, *analyticsDictCache);
}

// First of four events that follow an ad-for-continue from offer to completion. All four send the
// same keys, so the numbers at each stage can be compared directly.
void FernlotAnalyticsController::logEventContinueOffer(std::string_view coinsThisPlaythrough,
                                                       std::string_view score,
                                                       std::string_view adUnit,
                                                       std::string_view adNetwork,
                                                       EventData analyticsEventData) {
    if (!beginEvent(analyticsEventData, "Continue ad offered")) return;
    analyticsDictCache->set("coins_collected", std::string(coinsThisPlaythrough));
    analyticsDictCache->set("score", std::string(score));
    analyticsDictCache->set("ad_unit", std::string(adUnit));
    analyticsDictCache->set("ad_network", std::string(adNetwork));
    AnalyticsController::logEvent(Event::CONTINUE_OFFER, *analyticsDictCache);
}

// Reports the press of the button only. The start of the ad is a separate event, which the caller
// has to send itself.
void FernlotAnalyticsController::logEventContinueClick(std::string_view coinsThisPlaythrough,
                                                       std::string_view score,
                                                       std::string_view adUnit,
                                                       std::string_view adNetwork,
                                                       EventData analyticsEventData) {
    if (!beginEvent(analyticsEventData, "Continue ad button clicked")) return;
    analyticsDictCache->set("coins_collected", std::string(coinsThisPlaythrough));
    analyticsDictCache->set("score", std::string(score));
    analyticsDictCache->set("ad_unit", std::string(adUnit));
    analyticsDictCache->set("ad_network", std::string(adNetwork));
    AnalyticsController::logEvent(Event::CONTINUE_CLICK, *analyticsDictCache);
}

// The click event does not lead to this one by itself, and no check is made that a click came
// before.
void FernlotAnalyticsController::logEventContinueStart(std::string_view coinsThisPlaythrough,
                                                       std::string_view score,
                                                       std::string_view adUnit,
                                                       std::string_view adNetwork,
                                                       EventData analyticsEventData) {
    if (!beginEvent(analyticsEventData, "Continue ad started")) return;
    analyticsDictCache->set("coins_collected", std::string(coinsThisPlaythrough));
    analyticsDictCache->set("score", std::string(score));
    analyticsDictCache->set("ad_unit", std::string(adUnit));
    analyticsDictCache->set("ad_network", std::string(adNetwork));
    AnalyticsController::logEvent(Event::CONTINUE_START, *analyticsDictCache);
}

// Sent when the caller reports the ad as completed. Nothing is granted to the player here; the
// operation only records the fact.
void FernlotAnalyticsController::logEventContinueComplete(std::string_view coinsThisPlaythrough,
                                                          std::string_view score,
                                                          std::string_view adUnit,
                                                          std::string_view adNetwork,
                                                          EventData analyticsEventData) {
    if (!beginEvent(analyticsEventData, "Continue ad completed")) return;
    analyticsDictCache->set("coins_collected", std::string(coinsThisPlaythrough));
    analyticsDictCache->set("score", std::string(score));
    analyticsDictCache->set("ad_unit", std::string(adUnit));
    analyticsDictCache->set("ad_network", std::string(adNetwork));
    AnalyticsController::logEvent(Event::CONTINUE_COMPLETE, *analyticsDictCache);
}

// The only coin doubler event that sends a score; the click, start and complete events below carry
// just the coins and the ad's unit and network.
void FernlotAnalyticsController::logEventCoinDoublerOffer(std::string_view coinsThisPlaythrough,
                                                          std::string_view score,
                                                          std::string_view adUnit,
                                                          std::string_view adNetwork,
                                                          EventData analyticsEventData) {
    if (!beginEvent(analyticsEventData, "Coin doubler ad offered")) return;
    analyticsDictCache->set("coins_collected", std::string(coinsThisPlaythrough));
    analyticsDictCache->set("score", std::string(score));
    analyticsDictCache->set("ad_unit", std::string(adUnit));
    analyticsDictCache->set("ad_network", std::string(adNetwork));
    AnalyticsController::logEvent(Event::COIN_DOUBLER_OFFER, *analyticsDictCache);
}

// The second argument is the ad unit here but the score in the offer event. Passing the offer's
// four texts does not compile, because the fourth parameter is a map pointer.
void FernlotAnalyticsController::logEventCoinDoublerClick(std::string_view coinsThisPlaythrough,
                                                          std::string_view adUnit,
                                                          std::string_view adNetwork,
                                                          EventData analyticsEventData) {
    if (!beginEvent(analyticsEventData, "Coin doubler ad button clicked")) return;
    analyticsDictCache->set("coins_collected", std::string(coinsThisPlaythrough));
    analyticsDictCache->set("ad_unit", std::string(adUnit));
    analyticsDictCache->set("ad_network", std::string(adNetwork));
    AnalyticsController::logEvent(Event::COIN_DOUBLER_CLICK, *analyticsDictCache);
}

// The coin count is passed on as given and is not doubled or adjusted here.
void FernlotAnalyticsController::logEventCoinDoublerStart(std::string_view coinsThisPlaythrough,
                                                          std::string_view adUnit,
                                                          std::string_view adNetwork,
                                                          EventData analyticsEventData) {
    if (!beginEvent(analyticsEventData, "Coin doubler ad started")) return;
    analyticsDictCache->set("coins_collected", std::string(coinsThisPlaythrough));
    analyticsDictCache->set("ad_unit", std::string(adUnit));
    analyticsDictCache->set("ad_network", std::string(adNetwork));
    AnalyticsController::logEvent(Event::COIN_DOUBLER_START, *analyticsDictCache);
}

// The coins are again the caller's figure. Whether it is the count before or after doubling
// depends on the caller, so it should be chosen the same way for the whole sequence.
void FernlotAnalyticsController::logEventCoinDoublerComplete(std::string_view coinsThisPlaythrough,
                                                             std::string_view adUnit,
                                                             std::string_view adNetwork,
                                                             EventData analyticsEventData) {
    if (!beginEvent(analyticsEventData, "Coin doubler ad completed")) return;
    analyticsDictCache->set("coins_collected", std::string(coinsThisPlaythrough));
    analyticsDictCache->set("ad_unit", std::string(adUnit));
    analyticsDictCache->set("ad_network", std::string(adNetwork));
    AnalyticsController::logEvent(Event::COIN_DOUBLER_COMPLETE, *analyticsDictCache);
}

// Identifies the promoted game by game_shown, whereas the click events use game_clicked. A
// comparison of showings and clicks has to join these two keys.
void FernlotAnalyticsController::logEventMoreGamesInterstitialShown(std::string_view gameShown,
                                                                    EventData analyticsEventData) {
    if (!beginEvent(analyticsEventData, "More Games interstitial shown")) return;
    analyticsDictCache->set("game_shown", std::string(gameShown));
    AnalyticsController::logEvent(Event::MORE_GAMES_INTERSTITIAL_SHOWN, *analyticsDictCache);
}

// Although this is an interstitial, it sends none of the ad unit, network or interval keys, only
// the game.
void FernlotAnalyticsController::logEventMoreGamesInterstitialClicked(
    std::string_view gameClicked, EventData analyticsEventData) {
    if (!beginEvent(analyticsEventData, "More Games interstitial clicked")) return;
    analyticsDictCache->set("game_clicked", std::string(gameClicked));
    AnalyticsController::logEvent(Event::MORE_GAMES_INTERSTITIAL_CLICK, *analyticsDictCache);
}

// The same game_shown key as for the interstitial; the event name is what separates the two places
// of display.
void FernlotAnalyticsController::logEventMoreGamesBannerShown(std::string_view gameShown,
                                                              EventData analyticsEventData) {
    if (!beginEvent(analyticsEventData, "More Games banner shown")) return;
    analyticsDictCache->set("game_shown", std::string(gameShown));
    AnalyticsController::logEvent(Event::MORE_GAMES_BANNER_SHOWN, *analyticsDictCache);
}

// Only the clicked game is sent. A caller that shows several banners and needs to tell them apart
// must add an entry through its map.
void FernlotAnalyticsController::logEventMoreGamesBannerClicked(std::string_view gameClicked,
                                                                EventData analyticsEventData) {
    if (!beginEvent(analyticsEventData, "More Games banner clicked")) return;
    analyticsDictCache->set("game_clicked", std::string(gameClicked));
    AnalyticsController::logEvent(Event::MORE_GAMES_BANNER_CLICK, *analyticsDictCache);
}

// Like the mailing list offer, this sends an empty dictionary unless the caller brings a map.
void FernlotAnalyticsController::logEventMoreGamesPanelOpened(EventData analyticsEventData) {
    if (!beginEvent(analyticsEventData, "More Games panel opened by player")) return;
    AnalyticsController::logEvent(Event::MORE_GAMES_PANEL_OPEN, *analyticsDictCache);
}

// Goes out as MORE_GAMES_PANEL_CLICK, so despite the operation's name the data lists it with the
// panel events.
void FernlotAnalyticsController::logEventMoreGamesButtonClicked(std::string_view gameClicked,
                                                                EventData analyticsEventData) {
    if (!beginEvent(analyticsEventData, "More Games game button clicked")) return;
    analyticsDictCache->set("game_clicked", std::string(gameClicked));
    AnalyticsController::logEvent(Event::MORE_GAMES_PANEL_CLICK, *analyticsDictCache);
}

// Sends the same key as the ordinary More Games clicks under a name of its own, so these clicks
// can be counted apart from the others.
void FernlotAnalyticsController::logEventMoreGamesClickFallback(std::string_view gameClicked,
                                                                EventData analyticsEventData) {
    if (!beginEvent(analyticsEventData, "More Games click fallback event")) return;
    analyticsDictCache->set("game_clicked", std::string(gameClicked));
    AnalyticsController::logEvent(Event::MORE_GAMES_CLICK_FALLBACK, *analyticsDictCache);
}

// Does the readiness test and the clearing itself instead of calling beginEvent. It therefore
// takes no caller's map and writes no console line from this class.
void FernlotAnalyticsController::logEventLanguageUpdated(std::string_view language) {
    if (!ready()) return;
    // Needed because the cache still holds the entries of the last event, for example a score,
    // which would otherwise be sent along with the language. If that event brought a map, the same
    // map is emptied here.
    analyticsDictCache->clear();
    analyticsDictCache->set("language", std::string(language));
    AnalyticsController::logEvent(Event::LANGUAGE_UPDATED, *analyticsDictCache);
}
