/*
 * Gives game code one call for each known analytics event, so that names and data keys are kept in
 * one place and callers supply only the values. A caller fetches the controller through
 * instance(), checks it for null and calls the matching operation, which fills a shared dictionary
 * and sends it under one of the names in Event. The general logEvent is the way out for names that
 * are not listed. Booting is tied to a notification, and the pause and quit hooks flush what has
 * been logged.
 */
#pragma once

#include <memory>
#include <string_view>

#include "engine/core/object.h"
#include "engine/platform/analytics_service.h"
#include "framework/services/analytics/analytics_controller.h"

// The catalogue of the game events: one operation per event with fixed data keys. As a
// boot item of a game scene's chain it completes at once and boots the facade on the
// first "AnalyticsCanBootNotification" after that, when the scene's script has run.
// An event operation does nothing until the facade is ready. A data map handed to an
// event becomes the working dictionary: it receives the event's keys (replacing the
// caller's entries of the same key), is sent, and is emptied and reused by the next
// event that brings no map of its own.
class FernlotAnalyticsController : public AnalyticsController {
    ENGINE_COMPONENT(, FernlotAnalyticsController)

  public:
    using EventData = std::shared_ptr<engine::AnalyticsEventData>;

    // Event names.
    struct Event {
        // These texts are what providers receive, so changing one splits the recorded data into an
        // old and a new event. The constants can be renamed freely; the texts cannot. A new name
        // must not begin with the prefix that EngineAnalyticsProvider refuses.
        static constexpr std::string_view GAME_START = "GAMEPLAY_GAME_START";
        static constexpr std::string_view GAME_RESTART = "GAMEPLAY_GAME_RESTART";
        static constexpr std::string_view ROUND_START = "GAMEPLAY_ROUND_START";
        static constexpr std::string_view ROUND_CONTINUE = "GAMEPLAY_ROUND_CONTINUE";
        // Reported with the console text "Round fail", so the two do not share a word for the
        // outcome.
        static constexpr std::string_view ROUND_OVER = "GAMEPLAY_ROUND_OVER";
        static constexpr std::string_view CHALLENGE_START = "GAMEPLAY_CHALLENGE_START";
        static constexpr std::string_view CHALLENGE_FAIL = "GAMEPLAY_CHALLENGE_FAIL";
        static constexpr std::string_view CHALLENGE_COMPLETE = "GAMEPLAY_CHALLENGE_COMPLETE";
        // Carries both round and challenge values, since the player can leave in either state.
        static constexpr std::string_view QUIT_TO_MENU = "GAMEPLAY_QUIT_TO_MENU";
        static constexpr std::string_view LEVEL_START = "GAMEPLAY_LEVEL_START";
        static constexpr std::string_view LEVEL_FAIL = "GAMEPLAY_LEVEL_FAIL";
        static constexpr std::string_view LEVEL_COMPLETE = "GAMEPLAY_LEVEL_COMPLETE";
        // The GAMEPLAY_ prefix runs on through the share, rate and mailing list names below,
        // although those record button presses and offers, not play.
        static constexpr std::string_view COLLECTIBLE_UNLOCKED = "GAMEPLAY_COLLECTIBLE_UNLOCKED";
        static constexpr std::string_view SHARE_CLICK = "GAMEPLAY_SHARE_CLICK";
        static constexpr std::string_view RATE_ME_CLICK = "GAMEPLAY_RATE_ME_CLICK";
        static constexpr std::string_view MAILING_LIST_OFFER = "GAMEPLAY_MAILING_LIST_OFFER";
        static constexpr std::string_view MAILING_LIST_CLICK = "GAMEPLAY_MAILING_LIST_CLICK";
        // The bare name means the ad was shown; only the click has a suffix. The post-game and
        // post-challenge pairs follow the same rule.
        static constexpr std::string_view INTERSTITIAL_MID_GAME = "AD_INTERSTITIAL_MID_GAME";
        static constexpr std::string_view INTERSTITIAL_MID_GAME_CLICKED =
            "AD_INTERSTITIAL_MID_GAME_CLICKED";
        static constexpr std::string_view INTERSTITIAL_POST_GAME = "AD_INTERSTITIAL_POST_GAME";
        static constexpr std::string_view INTERSTITIAL_POST_GAME_CLICKED =
            "AD_INTERSTITIAL_POST_GAME_CLICKED";
        static constexpr std::string_view INTERSTITIAL_POST_CHALLENGE =
            "AD_INTERSTITIAL_POST_CHALLENGE";
        static constexpr std::string_view INTERSTITIAL_POST_CHALLENGE_CLICKED =
            "AD_INTERSTITIAL_POST_CHALLENGE_CLICKED";
        // Banners do not follow the interstitial rule: here the showing has its own suffix, and
        // the click ends in CLICK, not CLICKED.
        static constexpr std::string_view BANNER_SHOW = "AD_BANNER_SHOW";
        static constexpr std::string_view BANNER_CLICK = "AD_BANNER_CLICK";
        // The continue names form a sequence of offer, click, start and complete, and the coin
        // doubler names repeat it. The order is kept by the callers, not by this class.
        static constexpr std::string_view CONTINUE_OFFER = "AD_CONTINUE_OFFER";
        static constexpr std::string_view CONTINUE_CLICK = "AD_CONTINUE_CLICK";
        static constexpr std::string_view CONTINUE_START = "AD_CONTINUE_START";
        static constexpr std::string_view CONTINUE_COMPLETE = "AD_CONTINUE_COMPLETE";
        static constexpr std::string_view COIN_DOUBLER_OFFER = "AD_COIN_DOUBLER_OFFER";
        static constexpr std::string_view COIN_DOUBLER_CLICK = "AD_COIN_DOUBLER_CLICK";
        static constexpr std::string_view COIN_DOUBLER_START = "AD_COIN_DOUBLER_START";
        static constexpr std::string_view COIN_DOUBLER_COMPLETE = "AD_COIN_DOUBLER_COMPLETE";
        // This group has a prefix of its own instead of AD_, so a filter on AD_ does not pick up
        // the promotion of other games.
        static constexpr std::string_view MORE_GAMES_INTERSTITIAL_SHOWN =
            "MORE_GAMES_INTERSTITIAL_SHOWN";
        static constexpr std::string_view MORE_GAMES_INTERSTITIAL_CLICK =
            "MORE_GAMES_INTERSTITIAL_CLICK";
        static constexpr std::string_view MORE_GAMES_BANNER_SHOWN = "MORE_GAMES_BANNER_SHOWN";
        static constexpr std::string_view MORE_GAMES_BANNER_CLICK = "MORE_GAMES_BANNER_CLICK";
        static constexpr std::string_view MORE_GAMES_PANEL_OPEN = "MORE_GAMES_PANEL_OPEN";
        // Sent by logEventMoreGamesButtonClicked; the constant and the operation have different
        // words for the same press.
        static constexpr std::string_view MORE_GAMES_PANEL_CLICK = "MORE_GAMES_PANEL_CLICK";
        static constexpr std::string_view MORE_GAMES_CLICK_FALLBACK = "MORE_GAMES_CLICK_FALLBACK";
        // The only name that begins with EVENT_, so a filter on the gameplay prefix leaves it out.
        static constexpr std::string_view LANGUAGE_UPDATED = "EVENT_LANGUAGE_UPDATED";
    };

    // The catalogue in the loaded scenes, found on first use and kept while it exists;
    // none, with an error line, when there is none (the next use searches again).
    static FernlotAnalyticsController* instance();

    // Observes "AnalyticsCanBootNotification" and completes at once.
    void bootstrap(Completion completion) override;

    // Sends any named event with a map straight to the facade.
    void logEvent(std::string_view eventName, const engine::AnalyticsEventData& eventData) {
        // The class name is needed: this method hides the base method of the same name, and an
        // unqualified call would call itself without end. The working dictionary is not touched,
        // no console line is written here and ready() is not tested at this level.
        AnalyticsController::logEvent(eventName, eventData);
    }

    // The event operations. Parameters are texts (numbers as decimal text, booleans as
    // "True" or "False"); the optional map's entries are sent with the event.
    void logEventGameStart(std::string_view currentWalletAmount, std::string_view highScore,
                           std::string_view currentCollectibleIndex,
                           EventData analyticsEventData = nullptr);
    // The second text is "True" or "False", not a bool, so the caller has to convert it before the
    // call.
    void logEventRestartGame(std::string_view score, std::string_view continueAvailable,
                             EventData analyticsEventData = nullptr);
    // A map passed to any of these operations is shared, not copied. It gains the event's keys and
    // is later emptied, so pass one made for this event.
    void logEventRoundStart(std::string_view challengeName,
                            std::string_view currentCollectibleIndex,
                            EventData analyticsEventData = nullptr);
    // The views are read only during the call, so temporary strings may be passed as arguments.
    void logEventRoundContinue(std::string_view coinsThisPlaythrough, std::string_view score,
                               EventData analyticsEventData = nullptr);
    // Challenge comes last here but first in the round start event; the compiler cannot notice
    // texts given in the wrong order.
    void logEventRoundOver(std::string_view coinsThisPlaythrough, std::string_view score,
                           std::string_view challengeName, EventData analyticsEventData = nullptr);
    // The three challenge operations differ only in the event sent, so the name must be spelled
    // the same in each for them to match.
    void logEventChallengeStart(std::string_view challengeName,
                                EventData analyticsEventData = nullptr);
    void logEventChallengeFail(std::string_view challengeName,
                               EventData analyticsEventData = nullptr);
    void logEventChallengeComplete(std::string_view challengeName,
                                   EventData analyticsEventData = nullptr);
    // Takes the coins of the round, whereas the level operations below name the coins of the
    // playthrough; both are sent as coins_collected.
    void logEventQuitToMenu(std::string_view coinsCollectedThisRound, std::string_view score,
                            std::string_view challengeName, std::string_view continueAvailable,
                            EventData analyticsEventData = nullptr);
    // The level operations share one parameter list, so a caller can gather the values once and
    // pick the operation by outcome.
    void logEventLevelStart(std::string_view coinsThisPlaythrough, std::string_view score,
                            std::string_view challengeName, std::string_view continueAvailable,
                            EventData analyticsEventData = nullptr);
    void logEventLevelFail(std::string_view coinsThisPlaythrough, std::string_view score,
                           std::string_view challengeName, std::string_view continueAvailable,
                           EventData analyticsEventData = nullptr);
    void logEventLevelComplete(std::string_view coinsThisPlaythrough, std::string_view score,
                               std::string_view challengeName, std::string_view continueAvailable,
                               EventData analyticsEventData = nullptr);
    // The collectible comes before the wallet amount, the reverse of the game start operation,
    // where the wallet is first.
    void logEventCollectibleUnlocked(std::string_view collectibleIndex,
                                     std::string_view currentWalletAmount,
                                     EventData analyticsEventData = nullptr);
    // The location is sent unchanged and is not compared with a list of known places.
    void logEventShareClick(std::string_view buttonLocation,
                            EventData analyticsEventData = nullptr);
    void logEventRateMeClick(std::string_view buttonLocation,
                             EventData analyticsEventData = nullptr);
    // The map is the only way to attach data to this event.
    void logEventMailingListOffer(EventData analyticsEventData = nullptr);
    void logEventMailingListClick(std::string_view buttonLocation,
                                  EventData analyticsEventData = nullptr);
    // Score, unit, network and interval is the order for both mid-game operations and for the
    // post-game click.
    void logEventInterstitialMidGameShown(std::string_view score, std::string_view adUnit,
                                          std::string_view adNetwork, std::string_view adInterval,
                                          EventData analyticsEventData = nullptr);
    void logEventInterstitialMidGameClicked(std::string_view score, std::string_view adUnit,
                                            std::string_view adNetwork, std::string_view adInterval,
                                            EventData analyticsEventData = nullptr);
    // The one post-game operation without a score. Its first argument is the ad unit, so a call
    // copied from the click operation must drop the leading score.
    void logEventInterstitialPostGameShown(std::string_view adUnit, std::string_view adNetwork,
                                           std::string_view adInterval,
                                           EventData analyticsEventData = nullptr);
    void logEventInterstitialPostGameClicked(std::string_view score, std::string_view adUnit,
                                             std::string_view adNetwork,
                                             std::string_view adInterval,
                                             EventData analyticsEventData = nullptr);
    // Starts with the challenge name in place of the score. Both are texts, so passing a score
    // here by mistake would compile.
    void logEventInterstitialPostChallengeShown(std::string_view challengeName,
                                                std::string_view adUnit, std::string_view adNetwork,
                                                std::string_view adInterval,
                                                EventData analyticsEventData = nullptr);
    void logEventInterstitialPostChallengeClicked(std::string_view challengeName,
                                                  std::string_view adUnit,
                                                  std::string_view adNetwork,
                                                  std::string_view adInterval,
                                                  EventData analyticsEventData = nullptr);
    // The banner operations take no interval, unlike those for the interstitial ads.
    void logEventBannerShow(std::string_view adUnit, std::string_view adNetwork,
                            EventData analyticsEventData = nullptr);
    void logEventBannerClick(std::string_view adUnit, std::string_view adNetwork,
                             EventData analyticsEventData = nullptr);
    // The four continue operations take the same arguments, so the values from the offer can be
    // reused until the ad completes.
    void logEventContinueOffer(std::string_view coinsThisPlaythrough, std::string_view score,
                               std::string_view adUnit, std::string_view adNetwork,
                               EventData analyticsEventData = nullptr);
    void logEventContinueClick(std::string_view coinsThisPlaythrough, std::string_view score,
                               std::string_view adUnit, std::string_view adNetwork,
                               EventData analyticsEventData = nullptr);
    void logEventContinueStart(std::string_view coinsThisPlaythrough, std::string_view score,
                               std::string_view adUnit, std::string_view adNetwork,
                               EventData analyticsEventData = nullptr);
    void logEventContinueComplete(std::string_view coinsThisPlaythrough, std::string_view score,
                                  std::string_view adUnit, std::string_view adNetwork,
                                  EventData analyticsEventData = nullptr);
    // Has a score parameter that the three later coin doubler operations lack; the arguments after
    // the coins move up by one place there.
    void logEventCoinDoublerOffer(std::string_view coinsThisPlaythrough, std::string_view score,
                                  std::string_view adUnit, std::string_view adNetwork,
                                  EventData analyticsEventData = nullptr);
    void logEventCoinDoublerClick(std::string_view coinsThisPlaythrough, std::string_view adUnit,
                                  std::string_view adNetwork,
                                  EventData analyticsEventData = nullptr);
    void logEventCoinDoublerStart(std::string_view coinsThisPlaythrough, std::string_view adUnit,
                                  std::string_view adNetwork,
                                  EventData analyticsEventData = nullptr);
    void logEventCoinDoublerComplete(std::string_view coinsThisPlaythrough, std::string_view adUnit,
                                     std::string_view adNetwork,
                                     EventData analyticsEventData = nullptr);
    // The text names the promoted game and is sent as game_shown; the click operations send theirs
    // as game_clicked.
    void logEventMoreGamesInterstitialShown(std::string_view gameShown,
                                            EventData analyticsEventData = nullptr);
    void logEventMoreGamesInterstitialClicked(std::string_view gameClicked,
                                              EventData analyticsEventData = nullptr);
    void logEventMoreGamesBannerShown(std::string_view gameShown,
                                      EventData analyticsEventData = nullptr);
    void logEventMoreGamesBannerClicked(std::string_view gameClicked,
                                        EventData analyticsEventData = nullptr);
    // Says that the panel was opened but not which games it listed; the map can carry that.
    void logEventMoreGamesPanelOpened(EventData analyticsEventData = nullptr);
    void logEventMoreGamesButtonClicked(std::string_view gameClicked,
                                        EventData analyticsEventData = nullptr);
    // A separate operation from the normal click. Calling both for one press sends two events.
    void logEventMoreGamesClickFallback(std::string_view gameClicked,
                                        EventData analyticsEventData = nullptr);
    // Takes no map, unlike the other event operations, so the language is the only entry sent.
    void logEventLanguageUpdated(std::string_view language);

  protected:
    // The application goes to the background or comes back, or quits: flush when
    // analytics is switched on.
    void onApplicationPause(bool paused) override;
    // Flushes under the same switch as the pause hook, for the case where the application ends
    // without being paused first.
    void onApplicationQuit() override;

  private:
    // Meant to run once for each bootstrap, as the observer's callback: it removes that observer
    // and then boots the facade through the base class.
    void analyticsCanBoot();
    // Steps shared by the event operations: false when not ready; otherwise the working
    // dictionary is cleared (or replaced by the caller's map) and the console line written.
    bool beginEvent(const EventData& analyticsEventData, std::string_view logText);

    // A handle, not a Ref: the cache is no scene data.
    static inline engine::ObjectHandle sharedInstance;
};
