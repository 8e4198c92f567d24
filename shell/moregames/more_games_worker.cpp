/*
 * Fetches a JSON feed of cross-promotion entries, brings its pictures onto disk and lists the
 * entries whose pictures are all there, reporting through a completion. Init leads to load, which
 * uses the stored document or starts GetNewData; both paths meet in setEntityListFromJSONString,
 * which passes the image names to discoverOrDownloadFile. A shared Counter joins these parallel
 * steps, and its last count starts entityListFinishedLoading, which loads sprites and publishes
 * entityList. localFileState carries the result of each picture between the phases. Init has to
 * come first, since it supplies the host, the platform and the object that runs the routines.
 */
#include "shell/moregames/more_games_worker.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <system_error>
#include <utility>

#include "engine/core/behaviour.h"
#include "engine/core/clock.h"
#include "engine/core/preferences.h"
#include "engine/core/time.h"
#include "engine/net/web_request.h"
#include "engine/render/png.h"
#include "engine/render/texture.h"
#include "framework/core/config/environment_controller.h"
#include "framework/core/log/zdebug.h"
#include "framework/core/storage/system_helper.h"

namespace fs = std::filesystem;

// Every image name of one parse reaches the counter once; the last one starts the loading
// of the entries.
struct MoreGamesWorker::Counter {
    std::size_t reached = 0;
    // Five per entry of the document, so a feed of 3 entries waits for 15 names; empty and refused
    // names count too.
    std::size_t target = 0;
    // Kept here because the parsed document is gone by the time the downloads end; the last count
    // moves them out.
    std::vector<GameEntityRaw> entries;
    FinishedLoaded finishedLoaded;
};

namespace {

// A cached picture's bytes, read by path: a regular file only (a pipe in its place is never
// waited on), at most `limit` bytes; none otherwise.
std::optional<std::vector<std::uint8_t>> readPictureFile(const std::string& path,
                                                         std::size_t limit) {
    // O_NONBLOCK lets the open of a pipe return at once instead of waiting for a writer; the file
    // type is checked afterwards.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    std::optional<std::vector<std::uint8_t>> bytes;
    // The open descriptor is examined rather than the path, so the file that is checked is the
    // file that is read. The size test comes before the buffer is allocated.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= 0 &&
        static_cast<std::uintmax_t>(st.st_size) <= limit) {
        std::vector<std::uint8_t> data(static_cast<std::size_t>(st.st_size));
        std::size_t done = 0;
        // A read may return fewer bytes than asked for, so it is repeated from the current
        // position. An interrupted read is tried again; an end of file or an error stops the loop.
        while (done < data.size()) {
            const ssize_t n = ::read(fd, data.data() + done, data.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
        // A file that shrank during the read leaves done short and gives none, never a partly
        // filled buffer. An empty file gives an empty vector, which is left to the decoder to
        // judge.
        if (done == data.size()) bytes = std::move(data);
    }
    ::close(fd);
    return bytes;
}

constexpr const char* kImageFolderName = "moregames";
// The configuration key of the running application's store identifier.
constexpr const char* kBundleIdentifierKey = "bundleIdentifier";

// "a/b/logo.png" gives "logo.png", a name without a slash is returned whole, and "a/" gives an
// empty text.
std::string lastSegment(std::string_view name) {
    const std::size_t slash = name.rfind('/');
    return std::string(slash == std::string_view::npos ? name : name.substr(slash + 1));
}

// The 64-bit FNV-1a hash; the multiplication wraps around by design. Its value is part of the file
// names on disk, so changing it would orphan the pictures already cached.
std::uint64_t fnv1a64(std::string_view text) {
    std::uint64_t hash = 14695981039346656037ull;
    // Unsigned, so that bytes from 0x80 up are not sign-extended into the upper bits of the hash.
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    return hash;
}

// The number of names must match the factor 5 in setEntityListFromJSONString: with fewer names the
// counter would never reach its target, with more the list would be built too early. Empty names
// are therefore kept.
std::vector<std::string> imageNamesOf(const GameEntityRaw& entry) {
    return {entry.logo, entry.banner, entry.bgImg, entry.mgButton, entry.btnImg};
}

// Sends a GET with the worker's time limit, ended at once by the transfer when its decoded
// body passes maxBytes.
engine::WebRequest startGet(const std::string& address, std::size_t maxBytes) {
    engine::WebRequest request = engine::WebRequest::get(address);
    request.setTimeout(MoreGamesWorker::requestTimeoutSeconds);
    request.setMaxBodyBytes(maxBytes);
    request.send();
    return request;
}

// Waits frame by frame until the request has ended, giving it up (aborted, with cutOff set)
// once its body passes maxBytes.
engine::Routine awaitRequest(engine::WebRequest request, std::size_t maxBytes,
                             std::shared_ptr<bool> cutOff) {
    // Parameters are held by value because the routine lives on across frames. The outcome goes
    // out through the shared cutOff, which the caller reads after its co_await.
    while (!request.isDone()) {
        if (request.downloadedBytes() > maxBytes) {
            *cutOff = true;
            request.abort();
            break;
        }
        co_await engine::nextFrame();
    }
    // Covers a request that the transfer itself ended at the limit given in startGet, where the
    // loop may never have seen the excess.
    if (request.bodyTooLarge()) *cutOff = true;
}

}  // namespace

engine::Behaviour* MoreGamesWorker::routineHost() const {
    // The handle is resolved again at each use, so callers must test for null. The cast relies on
    // Init having stored the handle of a Behaviour.
    return static_cast<engine::Behaviour*>(engine::Object::resolve(routineObject));
}

void MoreGamesWorker::answer(const FinishedLoaded& finishedLoaded, bool result) const {
    // Calling an empty std::function would throw, so a missing completion is only logged.
    if (finishedLoaded) {
        finishedLoaded(result);
    } else {
        ZDebug::Log("[MoreGamesWorker] Init or Refresh was used with a null callback.");
    }
}

std::int64_t MoreGamesWorker::getOfflineTimestamp() {
    const double seconds = engine::Clock::utcNow().secondsSince(engine::DateTime::unixEpoch());
    // Rounds down rather than toward zero, so half a second before 1970 gives -1, not 0.
    return static_cast<std::int64_t>(std::floor(seconds));
}

std::int64_t MoreGamesWorker::storedExpiry() const {
    // The fallback of 0 lies far in the past for a normal clock, so a missing or unreadable value
    // counts as expired.
    return parseUnixSeconds(engine::Preferences::getString(successCacheTimerKey, "")).value_or(0);
}

bool MoreGamesWorker::imageNameIsSafe(std::string_view name) {
    // lastSegment splits at "/" only, so a backslash would stay inside the file name.
    if (name.find('\\') != std::string_view::npos) return false;
    // A NUL would cut the path short where it is passed on as a C string.
    if (name.find('\0') != std::string_view::npos) return false;
    // Characters that an address would decode or cut ("%2e%2e", "?", "#") have no place in
    // a picture's file name.
    if (name.find_first_of("%?#") != std::string_view::npos) return false;
    // Only the last segment is judged because only it enters the disk name: "img/.." is refused,
    // while "a/logo.png" passes.
    const std::string last = lastSegment(name);
    return !(last.empty() || last == "." || last == "..");
}

bool MoreGamesWorker::pictureOnDiskDecodes(const std::string& path) {
    const std::optional<std::vector<std::uint8_t>> bytes = readPictureFile(path, maxImageBytes);
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
    // The left side guards the dereference of an unread file. The picture is decoded in full and
    // its pixels are dropped; getSpriteTask decodes it again when a sprite is wanted.
    return bytes &&
           engine::Png::decode(bytes->data(), bytes->size(), width, height, rgba, maxImageSide);
}

std::string MoreGamesWorker::diskFileName(std::string_view name) {
    // The hash is padded to 16 digits: the name "a" becomes "af63dc4c8601ec8c_a".
    return fmt::format("{:016x}_{}", fnv1a64(name), lastSegment(name));
}

std::optional<std::string> MoreGamesWorker::imageFolder() {
    return SystemHelper::documentFilePath(kImageFolderName);
}

// None has two causes, a refused name or an unknown data folder. The folder need not exist yet;
// DownloadImage creates it before writing.
std::optional<std::string> MoreGamesWorker::diskPathFor(std::string_view name) {
    if (!imageNameIsSafe(name)) return std::nullopt;
    std::optional<std::string> folder = imageFolder();
    if (!folder) return std::nullopt;
    return *folder + "/" + diskFileName(name);
}

void MoreGamesWorker::Init(std::string hostName, std::string platformName,
                           engine::Behaviour* routineHost, FinishedLoaded finishedLoaded) {
    host = std::move(hostName);
    platform = std::move(platformName);
    // The platform becomes the document's file name, so "Android" asks for "android.json". The
    // unsigned char matters because std::tolower is undefined for negative values.
    std::transform(platform.begin(), platform.end(), platform.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    routineObject = routineHost != nullptr ? routineHost->handle() : engine::ObjectHandle{};
    // Forgetting the states makes the next parse check each picture on disk again.
    localFileState.clear();
    failedDownloadCooldown = defaultFailedDownloadCooldown;
    // Must run before load, which trusts the stored expiry.
    clampSuccessCooldownToCacheDuration();
    load(std::move(finishedLoaded));
}

void MoreGamesWorker::clampSuccessCooldownToCacheDuration() {
    const std::int64_t now = getOfflineTimestamp();
    // An expiry further away than one cache duration can only come from a clock that was set back.
    // With now at 13600 and a stored 143200, the distance of 129600 exceeds 43200, so the expiry
    // becomes 56800.
    if (storedExpiry() - now > cacheDuration) {
        ZDebug::Log(fmt::format(
            "[MoreGamesWorker] Time change detected, clamped success cooldown to {} hours.",
            cacheDuration / 3600));
        engine::Preferences::setString(successCacheTimerKey, std::to_string(now + cacheDuration));
    }
}

void MoreGamesWorker::load(FinishedLoaded finishedLoaded) {
    // Covers the document request only: GetNewData clears the flag before the pictures are
    // fetched.
    if (currentlyDownloading) {
        ZDebug::Log(
            "[MoreGamesWorker] Tried to refresh while already downloading. Give it some time!");
        answer(finishedLoaded, false);
        return;
    }
    // This timer runs on engine time, unlike the cache expiry, which uses the device clock. It is
    // tested first, so a running cooldown also holds back the cached document.
    if (failedDownloadTimer > engine::Time::time()) {
        ZDebug::Log("[MoreGamesWorker] On fail cooldown.");
        answer(finishedLoaded, false);
        return;
    }
    if (storedExpiry() - getOfflineTimestamp() >= 1 && !ignoreCache) {
        ZDebug::Log("[MoreGamesWorker] Returning cached version as it is still fresh enough.");
        const std::string cached = engine::Preferences::getString(successCacheValueKey, "");
        // A fresh expiry without a stored document falls through to a download.
        if (!cached.empty()) {
            setEntityListFromJSONString(cached, std::move(finishedLoaded));
            return;
        }
    }
    engine::Behaviour* hostObject = routineHost();
    if (!host.empty() && !platform.empty() && hostObject != nullptr) {
        // Set before the routine starts, because the routine clears it; the other order could
        // leave it set for good if the routine ended at once.
        currentlyDownloading = true;
        hostObject->startRoutine(GetNewData(std::move(finishedLoaded)));
        return;
    }
    ZDebug::LogError(
        "[MoreGamesWorker] The host, the platform or the routine object is missing: call Init "
        "before loading.");
    answer(finishedLoaded, false);
}

void MoreGamesWorker::applyFailCooldown() {
    // The current wait is used first and doubled afterwards: failures in a row wait 4, 8, 16
    // seconds and so on, up to 256 from the seventh on. Init and a good document bring it back to
    // 4.
    failedDownloadTimer = engine::Time::time() + failedDownloadCooldown;
    failedDownloadCooldown = std::min(failedDownloadCooldown * 2.0f, 256.0f);
}

// Called only after the body has parsed, so an unreadable answer never replaces the stored
// document. A valid feed without entries is stored as well.
void MoreGamesWorker::setSuccessCooldown(const std::string& body) {
    failedDownloadCooldown = defaultFailedDownloadCooldown;
    engine::Preferences::setString(successCacheTimerKey,
                                   std::to_string(getOfflineTimestamp() + cacheDuration));
    engine::Preferences::setString(successCacheValueKey, body);
    engine::Preferences::save();
    ZDebug::Log("[MoreGamesWorker] Downloaded new JSON.");
}

engine::Routine MoreGamesWorker::GetNewData(FinishedLoaded finishedLoaded) {
    const std::string address = host + "/" + platform + ".json";
    engine::WebRequest request = startGet(address, MoreGamesJSONParser::kMaxDocumentBytes);
    auto cutOff = std::make_shared<bool>(false);
    co_await awaitRequest(request, MoreGamesJSONParser::kMaxDocumentBytes, cutOff);
    // Cleared right after the wait, ahead of all the exits below, so no outcome can leave later
    // loads refused as already downloading.
    currentlyDownloading = false;
    // A body that arrived whole before the first look is over the limit all the same.
    if (*cutOff || request.downloadedBytes() > MoreGamesJSONParser::kMaxDocumentBytes) {
        ZDebug::LogError(
            fmt::format("[MoreGamesWorker] Refused the document from {}: more than {} bytes.",
                        address, MoreGamesJSONParser::kMaxDocumentBytes));
        applyFailCooldown();
        // None means that no usable feed was read; an empty list means that a feed was read but
        // none of its entries could be shown. Unlike a network error, an oversized answer does not
        // fall back to the stored document.
        entityList.reset();
        answer(finishedLoaded, false);
        co_return;
    }
    if (request.result() != engine::WebRequest::Result::Success) {
        ZDebug::Log("[MoreGamesWorker] Error requesting " + address);
        // A warning, not an error: an offline device is no fault of the application.
        ZDebug::LogWarning(fmt::format("[MoreGamesWorker] {} {} isNetworkError: {} isHttpError: {}",
                                       request.responseCode(), request.error(),
                                       request.isNetworkError() ? "True" : "False",
                                       request.isHttpError() ? "True" : "False"));
        applyFailCooldown();
        // The expiry is not looked at here: while the host cannot be reached, an old document is
        // preferred to none. The fail cooldown still applies, so the next attempt waits.
        const std::string cached = engine::Preferences::getString(successCacheValueKey, "");
        if (!cached.empty()) {
            setEntityListFromJSONString(cached, std::move(finishedLoaded));
        } else {
            answer(finishedLoaded, false);
        }
        co_return;
    }
    const std::string body = request.text();
    // The result concerns the document alone. Pictures that fail later do not stop it from being
    // stored; their names are tried again at the next parse.
    if (setEntityListFromJSONString(body, std::move(finishedLoaded))) {
        setSuccessCooldown(body);
    } else {
        applyFailCooldown();
    }
}

// The return value tells whether the text was a valid document, while the completion tells whether
// there are entries to show. An empty feed therefore returns true but answers false.
bool MoreGamesWorker::setEntityListFromJSONString(const std::string& text,
                                                  FinishedLoaded finishedLoaded) {
    std::string error;
    std::optional<MoreGamesJSONParser> feed = MoreGamesJSONParser::read(text, error);
    if (!feed) {
        // One line: the text may be large or hostile, so only its size is told.
        ZDebug::LogError(fmt::format(
            "[MoreGamesWorker] Failed to parse JSON ({} bytes): {}; the cached feed is kept.",
            text.size(), error));
        entityList.reset();
        answer(finishedLoaded, false);
        return false;
    }
    if (feed->games.empty()) {
        ZDebug::Log("[MoreGamesWorker] Server responded with 0 entities: " + text);
        entityList.reset();
        answer(finishedLoaded, false);
        return true;
    }
    // Shared ownership keeps the counter alive until the last download routine lets go of it.
    auto counter = std::make_shared<Counter>();
    counter->target = feed->games.size() * 5;
    counter->entries = feed->games;
    counter->finishedLoaded = std::move(finishedLoaded);
    // Walks the feed's own entries, not the counter's copy: if all the pictures are already
    // settled, the last count comes inside this loop and moves that copy away.
    for (const GameEntityRaw& entry : feed->games) {
        for (const std::string& name : imageNamesOf(entry)) discoverOrDownloadFile(name, counter);
    }
    return true;
}

void MoreGamesWorker::reach(const std::shared_ptr<Counter>& counter) {
    // Equality lets exactly one call pass, which matters because the entries and the completion
    // are moved out below.
    if (++counter->reached != counter->target) return;
    engine::Behaviour* hostObject = routineHost();
    if (hostObject == nullptr) {
        answer(counter->finishedLoaded, false);
        return;
    }
    hostObject->startRoutine(
        entityListFinishedLoading(std::move(counter->entries), std::move(counter->finishedLoaded)));
}

void MoreGamesWorker::discoverOrDownloadFile(const std::string& name,
                                             const std::shared_ptr<Counter>& counter) {
    // An unused picture slot still has to be counted; entryIsReady skips it later and its sprite
    // stays null.
    if (name.empty()) {
        reach(counter);
        return;
    }
    std::optional<std::string> path = diskPathFor(name);
    if (!path) {
        // Refused names stay Missing: the entries that use them are not listed.
        ZDebug::LogError(
            fmt::format("[MoreGamesWorker] Refused the image name \"{}\": it does "
                        "not name a file of the image folder.",
                        name.substr(0, name.find('\0'))));
        reach(counter);
        return;
    }
    // An existing state is kept, and a new name starts as Missing. References into a std::map stay
    // valid when other names are added.
    FileState& state = localFileState.try_emplace(name, FileState::Missing).first->second;
    // A name already in hand is not fetched twice. If two entries share a logo, the second counts
    // at once, but the list still waits for the download, which holds the first one's count.
    if (state != FileState::Missing) {
        reach(counter);
        return;
    }
    std::error_code ec;
    // symlink_status looks at the link itself, so a link whose target is gone counts as present,
    // fails to decode and is removed.
    if (fs::exists(fs::symlink_status(*path, ec))) {
        // Only a cached picture that still decodes counts as on disk; a cut or damaged one
        // is removed and downloaded again.
        if (pictureOnDiskDecodes(*path)) {
            state = FileState::OnDisk;
            reach(counter);
            return;
        }
        ZDebug::LogWarning("[MoreGamesWorker] The cached picture " + name +
                           " does not decode; downloading it again.");
        fs::remove(*path, ec);
    }
    engine::Behaviour* hostObject = routineHost();
    if (hostObject == nullptr) {
        reach(counter);
        return;
    }
    // Set before the routine starts, so that it cannot overwrite the state the routine records
    // when it ends.
    state = FileState::Downloading;
    hostObject->startRoutine(DownloadImage(name, counter));
}

engine::Routine MoreGamesWorker::DownloadImage(std::string name, std::shared_ptr<Counter> counter) {
    const std::string address = host + "/img/" + name;
    engine::WebRequest request = startGet(address, maxImageBytes);
    auto cutOff = std::make_shared<bool>(false);
    co_await awaitRequest(request, maxImageBytes, cutOff);
    // Missing until the file has been written: each failure below leaves it so, and a later parse
    // tries the name again.
    localFileState[name] = FileState::Missing;
    const std::optional<std::string> path = diskPathFor(name);
    const std::optional<std::string> folder = imageFolder();
    if (*cutOff || request.downloadedBytes() > maxImageBytes) {
        ZDebug::LogError(fmt::format("[MoreGamesWorker] Refused {}: more than {} bytes.", address,
                                     maxImageBytes));
    } else if (request.result() != engine::WebRequest::Result::Success) {
        ZDebug::LogError("[MoreGamesWorker] " + request.error() + " " + address);
    } else if (path && folder) {
        const std::vector<std::uint8_t> bytes = request.bytes();
        int width = 0;
        int height = 0;
        std::vector<std::uint8_t> rgba;
        // Decoded before anything is written, so an error page sent with a success status never
        // enters the cache. The pixels are not kept; the received bytes are what is saved.
        if (!engine::Png::decode(bytes.data(), bytes.size(), width, height, rgba, maxImageSide)) {
            ZDebug::LogError(
                fmt::format("[MoreGamesWorker] Refused {}: the answer is not a picture that "
                            "decodes ({} bytes).",
                            address, bytes.size()));
        } else {
            std::error_code ec;
            if (fs::exists(*folder, ec) && !fs::is_directory(*folder, ec)) {
                ZDebug::LogError(
                    "[MoreGamesWorker] Somehow the save folder is a file instead of a directory. "
                    "What? Deleting the file now with path: " +
                    *folder);
                fs::remove(*folder, ec);
            }
            // Does nothing if the folder exists. Its error is not examined, since the write below
            // would then fail and leave the name Missing.
            fs::create_directories(*folder, ec);
            if (SystemHelper::writeBytesToFile(*path, bytes, false)) {
                localFileState[name] = FileState::OnDisk;
                ZDebug::Log("[MoreGamesWorker] Downloaded and saved " + name + " to " + *path);
            }
        }
    }
    // Outside all the branches, because a failed picture must count too; otherwise the list would
    // never be finished and the completion never called.
    reach(counter);
}

bool MoreGamesWorker::entryIsReady(const GameEntityRaw& entry) const {
    for (const std::string& name : imageNamesOf(entry)) {
        if (name.empty()) continue;
        auto it = localFileState.find(name);
        // A refused name has no state at all, so a missing map entry is treated like a picture
        // that is not on disk. One such name is enough to drop the whole entry.
        if (it == localFileState.end() || it->second != FileState::OnDisk) return false;
    }
    return true;
}

engine::Routine MoreGamesWorker::entityListFinishedLoading(std::vector<GameEntityRaw> entries,
                                                           FinishedLoaded finishedLoaded) {
    ZDebug::Log("[MoreGamesWorker] Init or Refresh has finished discoverOrDownloadFiles.");
    std::vector<GameEntity> list;
    const std::string ownID =
        EnvironmentController::stringForKey(kBundleIdentifierKey).value_or("");
    for (const GameEntityRaw& entry : entries) {
        if (!entryIsReady(entry)) continue;
        // One slot serves all the loads in turn, which works because each is awaited before the
        // next begins.
        auto slot = std::make_shared<SpritePtr>();
        // An ordinary function that returns the routine, so the slot is cleared at the call and a
        // failed load cannot leave the previous picture in it.
        auto loadInto = [this, slot](const std::string& name) {
            *slot = nullptr;
            return getSpriteTask(name, [slot](SpritePtr sprite) { *slot = std::move(sprite); });
        };
        // The application does not advertise itself: its own entry is left out of the list and
        // only supplies moreGamesIcon.
        if (entry.appID == ownID) {
            co_await loadInto(entry.mgButton);
            moreGamesIcon = *slot;
            continue;
        }
        co_await loadInto(entry.logo);
        // Copied out before the next load clears the slot.
        SpritePtr logo = *slot;
        co_await loadInto(entry.bgImg);
        SpritePtr background = *slot;
        co_await loadInto(entry.mgButton);
        SpritePtr button = *slot;
        co_await loadInto(entry.btnImg);
        SpritePtr link = *slot;
        // The banner is the one picture without a sprite here. It had to be on disk for the entry
        // to get this far, and getSprite can load it by name.
        list.emplace_back(entry, logo, background, button, link);
    }
    // Taken before the list is moved away. The new list is in place before the completion runs, so
    // the callback can read it.
    const bool any = !list.empty();
    entityList = std::move(list);
    answer(finishedLoaded, any);
}

// Never downloads: a name that is not recorded as OnDisk gives null. The callback may be empty.
void MoreGamesWorker::getSprite(const std::string& fileName, SpriteCallback callback) {
    engine::Behaviour* hostObject = routineHost();
    if (hostObject == nullptr) {
        if (callback) callback(nullptr);
        return;
    }
    hostObject->startRoutine(getSpriteTask(fileName, std::move(callback)));
}

engine::Routine MoreGamesWorker::getSpriteTask(std::string name, SpriteCallback callback) {
    // Holding the callback by reference works because the parameter lives in the routine's own
    // frame.
    auto give = [&callback](SpritePtr sprite) {
        if (callback) callback(std::move(sprite));
    };
    if (name.empty()) {
        give(nullptr);
        co_return;
    }
    auto it = localFileState.find(name);
    const std::optional<std::string> path = diskPathFor(name);
    // The state is looked at before the disk, so a file left from an earlier run is not used until
    // a parse has checked it.
    if (it == localFileState.end() || it->second != FileState::OnDisk || !path) {
        give(nullptr);
        co_return;
    }
    // Read by path, never as an address: nothing in the name is decoded.
    if (const std::optional<std::vector<std::uint8_t>> read =
            readPictureFile(*path, maxImageBytes)) {
        const std::vector<std::uint8_t>& bytes = *read;
        int width = 0;
        int height = 0;
        std::vector<std::uint8_t> rgba;
        // The file may have changed since it was checked, so both reading and decoding can still
        // fail here; either leads to the error at the end.
        if (engine::Png::decode(bytes.data(), bytes.size(), width, height, rgba, maxImageSide)) {
            auto texture = std::make_shared<engine::Texture2D>();
            if (texture->setPixels(width, height, std::move(rgba))) {
                give(std::make_shared<MoreGamesSprite>("MoreGames-" + name, std::move(texture)));
            } else {
                ZDebug::LogError("[MoreGamesWorker] Failed to create Sprite from file: " + name);
                give(nullptr);
            }
            // Leaves after success and after a failed texture alike, so the callback is not called
            // a second time below.
            co_return;
        }
    }
    ZDebug::LogError("[MoreGamesWorker] Failed to load " + name + " from disk.");
    give(nullptr);
}
