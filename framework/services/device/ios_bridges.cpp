/*
 * Stands in for the native iOS services: outgoing calls write a log line, and incoming callbacks
 * turn the native text into JSON values, a notification or a call of a stored function.
 * Leaderboards have the one full round trip: startLeaderboards makes the listener,
 * loadScoresForFriendsOnBoard stores the caller's functions and hands that listener an empty reply
 * at once. Without the listener no reply comes from that call.
 */
#include "framework/services/device/ios_bridges.h"

#include <fmt/format.h>

#include <utility>

#include "engine/core/game_object.h"
#include "engine/core/scene_manager.h"
#include "framework/core/events/notification_server.h"
#include "framework/core/log/zdebug.h"
#include "framework/core/util/generics_json_parser.h"

namespace {
std::string textOf(const engine::Value& value) {
    return value.as<std::string>();
}
}  // namespace

ZiOSCloudKeystore* ZiOSCloudKeystore::startCloudKeystore() {
    ZDebug::LogBlue("[ZiOSCloudKeystore] startCloudKeystore");
    // No component is made, so callers must be ready for null.
    return nullptr;
}

void ZiOSCloudKeystore::cloudStoreDidChange(const engine::Value& json) {
    const std::string text = textOf(json);
    ZDebug::Log("[ZiOSCloudKeystore] cloudStoreDidChange: " + text);
    // With nobody listening the text is logged but not decoded.
    if (!storeDidChangeAction) return;
    // Empty text counts as an empty store and gives an empty map, which the receiver can tell from
    // the nullopt given for text that is no JSON object.
    if (text.empty()) {
        storeDidChangeAction(StoreMap{});
        return;
    }
    JsonValue decoded = GenericsJSONParser::JsonDecode(text);
    if (const JsonObject* object = decoded.asObject()) {
        storeDidChangeAction(*object);
    } else {
        storeDidChangeAction(std::nullopt);
    }
}

void ZiOSLeaderboards::startLeaderboards() {
    // Keeps it to one listener: once the component is found, further calls do nothing.
    if (engine::findObjectOfType<ZiOSLeaderboards>() != nullptr) return;
    ZDebug::LogBlue("[ZiOSLeaderboards] startLeaderboards");
    engine::GameObject* listener = engine::GameObject::create("iOSListenerLeaderboards");
    // With no current scene manager the listener is still made, but is not marked to survive scene
    // loads.
    if (engine::SceneManager* scenes = engine::SceneManager::current())
        scenes->dontDestroyOnLoad(listener);
    listener->addComponent<ZiOSLeaderboards>();
}

void ZiOSLeaderboards::reportScoreWithContext(std::int64_t score, std::uint64_t context,
                                              const std::string& boardID) {
    ZDebug::LogBlue(fmt::format(
        "[ZiOSLeaderboards] reportScoreWithContext -  score: {}, context: {}, boardID: {}", score,
        context, boardID));
}

// The board and the count are ignored. The new functions replace those of an earlier call, so only
// one pair is held at a time.
void ZiOSLeaderboards::loadScoresForFriendsOnBoard(const std::string&, int,
                                                   std::function<void(JsonList)> success,
                                                   std::function<void(std::string)> fail) {
    loadScoresSuccess = std::move(success);
    loadScoresFail = std::move(fail);
    if (ZiOSLeaderboards* listener = engine::findObjectOfType<ZiOSLeaderboards>()) {
        // The reply is delivered directly, so success runs before this function returns.
        listener->scoresDidLoad(engine::Value(std::string()));
    }
}

void ZiOSLeaderboards::scoresDidLoad(const engine::Value& rawContent) {
    const std::string text = textOf(rawContent);
    ZDebug::LogBlue("[ZiOSLeaderboards] scoresDidLoad -  rawContent: " + text);
    JsonList scores;
    JsonValue decoded = GenericsJSONParser::JsonDecode(text);
    // Anything but a JSON list leaves the scores empty, and success is still the function called.
    if (const JsonList* list = decoded.asList()) scores = *list;
    // The function stays stored afterwards, so a further reply would call it again.
    if (loadScoresSuccess) loadScoresSuccess(std::move(scores));
}

void ZiOSLeaderboards::scoresFailedToLoad(const engine::Value& error) {
    const std::string text = textOf(error);
    ZDebug::LogBlue("[ZiOSLeaderboards] scoresFailedToLoad - error: " + text);
    if (loadScoresFail) loadScoresFail(text);
}

// Makes no object, so while no such component exists the line is logged on each call.
void ZiOSLocalNativeShare::startNativeShare() {
    if (engine::findObjectOfType<ZiOSLocalNativeShare>() == nullptr) {
        ZDebug::LogBlue("[ZiOSLocalNativeShare] startNativeShare");
    }
}

void ZiOSLocalNativeShare::showNativeShare(const std::string& message, const std::string& url,
                                           const std::string& filename) {
    startNativeShare();
    ZDebug::LogBlue("[ZiOSLocalNativeShare] showNativeShare " + message + " " + url + " " +
                    filename);
}

// The value goes only to the log. The notification carries just its name, so observers learn that
// sharing ended but not how.
void ZiOSLocalNativeShare::shareDidComplete(const engine::Value& boolValue) {
    ZDebug::Log("[ZiOSLocalNativeShare] NativeShareDidComplete " + textOf(boolValue));
    NotificationServer::instance().postNotification("NativeShareDidComplete");
}

void ZiOSLocalNotifications::resetLocalNotificationBadge() {
    ZDebug::LogBlue("[ZiOSLocalNotifications] resetLocalNotificationBadge.");
}

ZiOSReplayKit* ZiOSReplayKit::startReplayKit() {
    ZDebug::LogBlue("[ZiOSReplayKit] startReplayKit");
    return nullptr;
}
