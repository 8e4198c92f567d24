/*
 * Brings the cross-promotion feed up after boot and answers what may be shown from it. Booting
 * registers an observer and finishes at once; two frames later the remote switch is read and the
 * download starts, and its result comes back through finishLoading, which sorts the entries into
 * the banner and interstitial lists. The availability checks combine the loaded flags with the
 * build switch, so both the download and the switch must agree. The badge is worked out anew after
 * a load and after each visit notification, by comparing the saved visit time with the dates of
 * the banner entries.
 */
#include "shell/moregames/more_games_controller.h"

#include <fmt/format.h>

#include <memory>
#include <utility>

#include "engine/core/random.h"
#include "engine/platform/remote_settings.h"
#include "framework/core/config/environment_controller.h"
#include "framework/core/events/notification_server.h"
#include "framework/core/log/zdebug.h"
#include "framework/core/state/game_state_controller.h"
#include "framework/core/util/math_extensions.h"
#include "framework/presentation/animation/animation_helper.h"
#include "shell/moregames/more_games_interface.h"

namespace {

bool isHidden(const GameEntity& entry) {
    return MathExtensions::parseBool(entry.hide, false);
}

}  // namespace

// The completion is called before the feed work has begun, so the boot does not wait for the
// network. Until continueBoot runs, enabledInBuild stays false and nothing counts as available.
void MoreGamesController::bootstrap(Completion completion) {
    NotificationServer::instance().addObserver(gameObject(), "moreGamesWasVisited",
                                               [this] { checkUpdateState(); });
    enabledInBuild = false;
    // The delayed step holds a handle instead of `this`: the component may be destroyed within the
    // two frames, and the handle then resolves to null and the step is skipped.
    engine::ObjectHandle self = handle();
    AnimationHelper* helper = AnimationHelper::instance();
    AnimationHelper::playAfterFrames(
        helper != nullptr ? static_cast<engine::Behaviour*>(helper) : this, 2, [self] {
            if (auto* c = static_cast<MoreGamesController*>(engine::Object::resolve(self))) {
                c->continueBoot();
            }
        });
    completion();
}

// A missing remote value leaves the build's own default: on for internal builds, off for others. A
// QA build that receives "no" under the internal key is therefore switched off, and a release
// build needs a "yes" under the release key.
void MoreGamesController::readRemoteSwitch(bool internal) {
    const char* key = internal ? "enablemoregamesinternal" : "enablemoregamesrelease";
    std::optional<std::string> remote = engine::RemoteSettings::current()->getString(key);
    enabledInBuild = remote ? MathExtensions::parseBool(*remote, internal) : internal;
    ZDebug::Log(fmt::format("[MORE GAMES] More Games is remotely {} in {} builds.",
                            enabledInBuild ? "enabled" : "disabled",
                            internal ? "internal" : "external"));
}

void MoreGamesController::continueBoot() {
    const bool internal = EnvironmentController::boolForKey("QABuild");
    enabledInBuild = internal;
    readRemoteSwitch(internal);
    engine::ObjectHandle self = handle();
    // A later change of the remote settings runs the same reading again with the build kind found
    // at boot. The returned id is kept so that onDestroy can take the listener off.
    remoteListener_ = engine::RemoteSettings::current()->addUpdateListener([self, internal] {
        if (auto* c = static_cast<MoreGamesController*>(engine::Object::resolve(self))) {
            c->readRemoteSwitch(internal);
        }
    });
    const bool test = EnvironmentController::boolForKey("developmentBuild");
    std::string host =
        test ? EnvironmentController::stringForKey("moreGamesTestHost").value_or(testHost)
             : EnvironmentController::stringForKey("moreGamesProdHost").value_or(prodHost);
    const std::string platform = marketplaceName(EnvironmentController::marketplace());
    ZDebug::Log(fmt::format("[MORE GAMES] Initialising with {} host ({}) for {}",
                            test ? "test" : "production", host, platform));
    MoreGamesInterface::Init(host, platform, [self](bool result) {
        if (auto* c = static_cast<MoreGamesController*>(engine::Object::resolve(self))) {
            c->finishLoading(result);
        }
    });
}

void MoreGamesController::onDestroy() {
    // Zero means that no listener was registered, as when the component goes away before
    // continueBoot has run.
    if (remoteListener_ != 0)
        engine::RemoteSettings::current()->removeUpdateListener(remoteListener_);
    remoteListener_ = 0;
}

bool MoreGamesController::interstitialAvailable() const {
    return contentLoaded && enabledInBuild && interstitialContentLoaded &&
           !EnvironmentController::boolForKey("DisableMoreGamesInterstitial");
}

// A failed load returns before anything is touched, so lists and flags from an earlier successful
// load stay in use.
void MoreGamesController::finishLoading(bool result) {
    if (!result) {
        ZDebug::Log("[MORE GAMES] Failed to load");
        return;
    }
    std::optional<std::vector<GameEntity>> list = MoreGamesInterface::GetEntityList();
    if (!list) {
        ZDebug::Log("[MORE GAMES] No game data received");
        NotificationServer::instance().postNotification("moreGamesStateUpdated");
        return;
    }
    gameData = std::move(*list);
    contentLoaded = true;
    bannerGameData.clear();
    interstitialGameData.clear();
    // gameData keeps hidden entries too; the two lists leave them out. The type is compared
    // exactly, so "Game" lands in neither list.
    for (const GameEntity& entry : gameData) {
        ZDebug::Log("more game: " + entry.appID + ", " + entry.desc);
        ZDebug::Log("more game: is it hidden?" + entry.appID + ", " + entry.hide);
        if (isHidden(entry)) continue;
        if (entry.adType == "game") bannerGameData.push_back(entry);
        if (entry.adType == "interstitial") interstitialGameData.push_back(entry);
    }
    interstitialContentLoaded = !interstitialGameData.empty();
    checkUpdateState();
}

// The 1900 fallback lies before any Unix time from 1970 on, so for a player without a saved visit
// even an entry with lastUpdate 100 counts as new.
engine::DateTime MoreGamesController::visitedTime() {
    const engine::DateTime fallback = *engine::DateTime::fromParts(1900, 1, 1);
    const std::string text = GameStateController::playerStringForKey(kVisitedTimeKey, "");
    return engine::DateTime::parse(text).value_or(fallback);
}

// The badge is set when a banner entry was updated, or has an event starting, after the last
// visit. The current time plays no part: with a visit at 1000, an event starting at 1800000000
// sets it. The notification goes out even when the result is unchanged.
void MoreGamesController::checkUpdateState() {
    ZDebug::Log("[MORE GAMES] Checking update state...");
    moreGamesUpdated = false;
    const engine::DateTime visited = visitedTime();
    for (GameEntity& entry : bannerGameData) {
        if (visited < entry.lastUpdateDateTime()) {
            moreGamesUpdated = true;
            break;
        }
        bool eventStarted = false;
        for (GameEvent& event : entry.events) {
            if (visited < event.startDateTime()) {
                eventStarted = true;
                break;
            }
        }
        if (eventStarted) moreGamesUpdated = true;
    }
    NotificationServer::instance().postNotification("moreGamesStateUpdated");
}

// Draws an entry at random, trying up to ten times to avoid the one shown last. The tenth draw is
// taken even if it repeats, so the loop ends when all entries share one appID. A list of one is
// returned directly and leaves the saved appID untouched. Both types share that saved appID.
std::optional<GameEntity> MoreGamesController::gameDataForAd(MoreGamesAdType type) {
    const std::vector<GameEntity>& list =
        type == MoreGamesAdType::Interstitial ? interstitialGameData : bannerGameData;
    if (list.empty()) return std::nullopt;
    if (list.size() == 1) return list.front();
    const std::string last = GameStateController::playerStringForKey(kLastShownKey, "");
    const int count = static_cast<int>(list.size());
    int index = 0;
    for (int draw = 0; draw < 10; ++draw) {
        index = engine::Random::range(0, count);
        if (list[static_cast<std::size_t>(index)].appID != last) break;
    }
    const GameEntity& picked = list[static_cast<std::size_t>(index)];
    GameStateController::setPlayerStringForKey(kLastShownKey, picked.appID);
    return picked;
}
