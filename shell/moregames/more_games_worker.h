#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "shell/moregames/game_entity.h"

namespace engine {
class Behaviour;
}

enum class FileState { Missing = 0, Downloading = 1, OnDisk = 2 };

// The whole state of the cross-promotion feed: fetches the document "<host>/<platform>.json",
// keeps the last good copy in the preferences for twelve hours, downloads the images it
// names into the folder "moregames" of the data folder, loads them and hands over a list of
// entries through a completion. Its routines run on the routine object (the
// MoreGamesInterface component). Main thread only.
class MoreGamesWorker {
  public:
    using FinishedLoaded = std::function<void(bool)>;
    using SpriteCallback = std::function<void(SpritePtr)>;

    const std::string successCacheTimerKey = "mgsctkey";
    const std::string successCacheValueKey = "mgscvkey";
    bool currentlyDownloading = false;
    float failedDownloadTimer = 0.0f;
    float defaultFailedDownloadCooldown = 4.0f;
    float failedDownloadCooldown = 4.0f;
    std::int32_t cacheDuration = 43200;
    std::string host;
    std::string platform;
    std::optional<std::vector<GameEntity>> entityList;
    engine::ObjectHandle routineObject;
    std::map<std::string, FileState> localFileState;
    SpritePtr moreGamesIcon;
    // A fresh cached document is not used (the interface's scene setting).
    bool ignoreCache = false;

    // Limits on what the feed host may send. A request that has not ended after
    // requestTimeoutSeconds is given up like a network error; bodies above the byte limits
    // are cut off and refused; pictures wider or taller than maxImageSide are refused.
    static inline double requestTimeoutSeconds = 30.0;
    static inline std::size_t maxImageBytes = 8 * 1024 * 1024;
    static constexpr int maxImageSide = 2048;

    void Init(std::string hostName, std::string platformName, engine::Behaviour* routineHost,
              FinishedLoaded finishedLoaded);
    void load(FinishedLoaded finishedLoaded);
    void getSprite(const std::string& fileName, SpriteCallback callback);

    // Whole seconds since 1970-01-01 of the device's universal clock (not network time).
    static std::int64_t getOfflineTimestamp();
    // The cached document's expiry; 0 when missing or unreadable.
    std::int64_t storedExpiry() const;

    // An image name that may become a file of the image folder: its last segment (after the
    // last "/") is not "", "." or "..", and it holds no backslash, NUL, "%", "?" or "#".
    static bool imageNameIsSafe(std::string_view name);
    // Whether the cached picture at the path reads (a regular file within the byte limit)
    // and decodes.
    static bool pictureOnDiskDecodes(const std::string& path);
    // The file name in the image folder: a hash of the whole name, "_" and the last
    // segment, so that names ending alike never share a file.
    static std::string diskFileName(std::string_view name);
    // The image folder; none when the data folder is unknown.
    static std::optional<std::string> imageFolder();
    // The disk file of a safe name; none otherwise.
    static std::optional<std::string> diskPathFor(std::string_view name);

    // Reads a document and starts the image phase; true when the document is valid (also
    // an empty feed). A document that does not read answers finishedLoaded(false).
    bool setEntityListFromJSONString(const std::string& text, FinishedLoaded finishedLoaded);

  private:
    struct Counter;

    engine::Behaviour* routineHost() const;
    void answer(const FinishedLoaded& finishedLoaded, bool result) const;
    void clampSuccessCooldownToCacheDuration();
    void applyFailCooldown();
    void setSuccessCooldown(const std::string& body);
    void discoverOrDownloadFile(const std::string& name, const std::shared_ptr<Counter>& counter);
    void reach(const std::shared_ptr<Counter>& counter);
    bool entryIsReady(const GameEntityRaw& entry) const;

    engine::Routine GetNewData(FinishedLoaded finishedLoaded);
    engine::Routine DownloadImage(std::string name, std::shared_ptr<Counter> counter);
    engine::Routine entityListFinishedLoading(std::vector<GameEntityRaw> entries,
                                              FinishedLoaded finishedLoaded);
    engine::Routine getSpriteTask(std::string name, SpriteCallback callback);
};
