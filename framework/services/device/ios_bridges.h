/*
 * Gives game code one set of types for cloud storage, leaderboards, sharing, notification badges
 * and screen recording where the native services are absent. Calls go out through static
 * functions; answers come in through member functions taking an engine::Value, which need a
 * component instance to receive them. Results then reach the game through stored functions or a
 * notification. The inline queries answer false, which leads callers to their path without the
 * service.
 */
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/value.h"
#include "framework/core/util/json_value.h"
#include "framework/core/util/singleton_behaviour.h"

// The doors to native iOS services. In this build every outgoing call is inert (it logs
// what it was asked, or answers false or none); the callbacks the native side would call
// by name are complete and turn its text into framework values.
class ZiOSCloudKeystore : public engine::Behaviour {
    ENGINE_COMPONENT(, ZiOSCloudKeystore)
    ENGINE_MESSAGES(engine::Behaviour, ENGINE_MESSAGE(cloudStoreDidChange))

  public:
    using StoreMap = JsonObject;
    // Receives the store's content; none when the native text is no JSON object.
    std::function<void(std::optional<StoreMap>)> storeDidChangeAction;

    static ZiOSCloudKeystore* startCloudKeystore();
    // Does not lead to storeDidChangeAction; that runs only from cloudStoreDidChange.
    static void requestCloudStore() {}
    // Both arguments are dropped, so nothing set here can be read back.
    static void setCloudString(const std::string&, const std::string&) {}
    static void clearCloudStore() {}
    void startCloud() {}

    // Listed as a message above, so a rename also changes the name the native side has to use.
    void cloudStoreDidChange(const engine::Value& json);
};

class ZiOSLeaderboards : public engine::Behaviour {
    ENGINE_COMPONENT(, ZiOSLeaderboards)
    ENGINE_MESSAGES(engine::Behaviour, ENGINE_MESSAGE(scoresDidLoad),
                    ENGINE_MESSAGE(scoresFailedToLoad))

  public:
    // Static, so one pair serves whichever listener gets the reply. It outlives the call that set
    // it, and what it captures must stay valid just as long.
    static inline std::function<void(JsonList)> loadScoresSuccess;
    static inline std::function<void(std::string)> loadScoresFail;

    static void startLeaderboards();
    static void reportScoreWithContext(std::int64_t score, std::uint64_t context,
                                       const std::string& boardID);
    // Call startLeaderboards first, or neither function is run by this call.
    static void loadScoresForFriendsOnBoard(const std::string& boardID, int count,
                                            std::function<void(JsonList)> success,
                                            std::function<void(std::string)> fail);

    // Entered by message name and also called directly by loadScoresForFriendsOnBoard.
    void scoresDidLoad(const engine::Value& rawContent);
    void scoresFailedToLoad(const engine::Value& error);
};

class ZiOSLocalNativeShare : public engine::Behaviour {
    ENGINE_COMPONENT(, ZiOSLocalNativeShare)
    ENGINE_MESSAGES(engine::Behaviour, ENGINE_MESSAGE(shareDidComplete))

  public:
    static void startNativeShare();
    // Returns nothing about the outcome; the end of a share is announced by shareDidComplete
    // through a notification.
    static void showNativeShare(const std::string& message, const std::string& url,
                                const std::string& filename);
    void shareDidComplete(const engine::Value& boolValue);
};

// A plain struct, since nothing is sent back and no component has to receive it.
struct ZiOSLocalNotifications {
    static void resetLocalNotificationBadge();
};

class ZiOSReplayKit : public engine::Behaviour {
    ENGINE_COMPONENT(, ZiOSReplayKit)

  public:
    static ZiOSReplayKit* startReplayKit();
    // Callers that ask this first do not go on to the recording calls, which do nothing.
    static bool isReplayKitAvailable() { return false; }
    static bool isReplayKitCurrentlyRecording() { return false; }
    static void startReplayKitRecording(bool) {}
    static void stopReplayKitRecording() {}
};

// Adds nothing to its base; passing itself as the template argument gives this type its own
// singleton.
class ReplayKitController : public SingletonBehaviour<ReplayKitController> {
    ENGINE_COMPONENT(, ReplayKitController)
};

struct ZiOSUtilities {
    static bool isIosMusicPlaying() { return false; }
    // False tells the caller that no review prompt was requested.
    static bool tryRequestAppStoreReview() { return false; }
    static bool canRequestAppStoreReview() { return false; }
};
