/*
 * Holds the one remote settings service that the program uses, and implements three kinds: an
 * empty one, one that reads a local JSON file, and an in-memory fake. The file-backed kind is
 * driven by poll(), which calls reload() at intervals and tells the listeners only when the values
 * really changed. A file that is unreadable or malformed leaves the earlier values in place,
 * whereas a file that is gone empties them. The fake gets its values by direct calls and raises an
 * update for each successful delivery.
 */
#include "engine/platform/remote_settings.h"

#include <algorithm>
#include <fstream>
#include <memory>
#include <system_error>

#include "engine/core/application.h"
#include "engine/core/console.h"

namespace engine {

namespace {

// The service used before any other is installed: no keys, never an update.
class EmptyRemoteSettings final : public RemoteSettings {
  public:
    std::string describe() const override { return "no remote settings"; }
    std::vector<std::string> getKeys() const override { return {}; }
    bool hasKey(std::string_view) const override { return false; }
    std::optional<std::string> getString(std::string_view) const override { return std::nullopt; }
    std::size_t keyCount() const override { return 0; }
};

// Built on the first call, so it does not depend on the order in which static objects are
// initialised. It returns a reference because install() assigns through it.
std::shared_ptr<RemoteSettings>& installedService() {
    static std::shared_ptr<RemoteSettings> service = std::make_shared<EmptyRemoteSettings>();
    return service;
}

}  // namespace

// Ids count upwards and are not handed out again after a removal. The listener sits behind a
// shared pointer so that raiseUpdated() can copy the list without copying the functions.
RemoteSettings::ListenerId RemoteSettings::addUpdateListener(UpdateListener listener) {
    const ListenerId id = nextId_++;
    listeners_.emplace_back(id, std::make_shared<UpdateListener>(std::move(listener)));
    return id;
}

void RemoteSettings::removeUpdateListener(ListenerId id) {
    std::erase_if(listeners_, [id](const auto& entry) { return entry.first == id; });
}

// Walks a copy of the list, so a listener may add or remove listeners, itself included, while it
// runs. One added during the round is first called at the next update; one removed during the
// round is still called in this one.
void RemoteSettings::raiseUpdated() {
    const auto snapshot = listeners_;
    for (const auto& [id, listener] : snapshot) {
        if (*listener) (*listener)();
    }
}

std::shared_ptr<RemoteSettings> RemoteSettings::current() {
    return installedService();
}

// Null brings back the empty service, so current() never returns null. The swap itself raises no
// update.
void RemoteSettings::install(std::shared_ptr<RemoteSettings> service) {
    installedService() = service ? std::move(service) : std::make_shared<EmptyRemoteSettings>();
}

// ---------------------------------------------------------------------------------------

LocalRemoteSettings::LocalRemoteSettings(std::filesystem::path file) : file_(std::move(file)) {
    // Values are there before the first poll(). The result is dropped because nobody can have
    // registered a listener yet.
    reload();
    Console::info("[RemoteSettings] " + describe() + ": " + std::to_string(values_.size()) +
                  " keys");
}

std::shared_ptr<LocalRemoteSettings> LocalRemoteSettings::inDataFolder() {
    return std::make_shared<LocalRemoteSettings>(
        std::filesystem::path(Application::persistentDataPath()) / std::string(kFileName));
}

std::string LocalRemoteSettings::describe() const {
    return "local file " + file_.string() + " (no network)";
}

std::vector<std::string> LocalRemoteSettings::getKeys() const {
    return values_.keys();
}

bool LocalRemoteSettings::hasKey(std::string_view key) const {
    return values_.find(key).has_value();
}

// Returns a copy, which stays valid when a later reload replaces the values.
std::optional<std::string> LocalRemoteSettings::getString(std::string_view key) const {
    const auto value = values_.find(key);
    if (!value) return std::nullopt;
    return std::string(*value);
}

// Can be called as often as wanted. With an interval of 2 seconds and a look at 10.0, calls before
// 12.0 return at once and a call at 12.0 looks again. The very first call always looks.
void LocalRemoteSettings::poll() {
    const auto now = std::chrono::steady_clock::now();
    if (lastLook_ && now - *lastLook_ < pollInterval_) return;
    // Set before the reload, so a failing file also waits for the next interval.
    lastLook_ = now;
    if (reload()) raiseUpdated();
}

// Returns true only if the values held have changed. New values are built separately and moved in
// at the end, so every failing path leaves the old ones whole.
bool LocalRemoteSettings::reload() {
    std::error_code ec;
    const auto status = std::filesystem::status(file_, ec);
    // Checked before anything is opened, since opening a pipe could block. The flag limits the
    // message to one until the path is a regular file or absent again.
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
        if (!reportedNotRegular_)
            Console::error("[RemoteSettings] " + file_.string() +
                           " is not a regular file; keeping the values read before");
        reportedNotRegular_ = true;
        // Without a stamp, the next regular file is read even if its time and size match the last
        // one.
        stamp_.reset();
        return false;
    }
    reportedNotRegular_ = false;
    if (!std::filesystem::exists(status)) {
        if (!stamp_ && values_.empty()) return false;
        stamp_.reset();
        size_ = 0;
        // Taken before the values are cleared, as it is the answer: losing a file that held no
        // keys is no change.
        const bool hadValues = !values_.empty();
        values_ = RemoteSettingsValues();
        if (hadValues) Console::info("[RemoteSettings] " + file_.string() + " is gone: no values");
        return hadValues;
    }
    const auto stamp = std::filesystem::last_write_time(file_, ec);
    const auto size = std::filesystem::file_size(file_, ec);
    // Leaves before the new stamp is stored, so the next look tries again.
    if (ec) return false;
    if (stamp_ && *stamp_ == stamp && size_ == size) return false;
    // Stored before the content is judged, so a bad file is read and reported once rather than at
    // every look. It gets another try when its time or size changes.
    stamp_ = stamp;
    size_ = size;
    if (size > kMaxFileBytes) {
        Console::error("[RemoteSettings] " + file_.string() + " is larger than " +
                       std::to_string(kMaxFileBytes / (1024 * 1024)) +
                       " MB; keeping the values read before");
        return false;
    }

    std::ifstream in(file_, std::ios::binary);
    bool failed = false;
    const RemoteSettingsValues::Source source = [&](char* into, std::size_t most) {
        in.read(into, static_cast<std::streamsize>(most));
        // Reaching the end also sets the fail state, so only a failure without end of file counts.
        // Asked for 16 bytes with 10 left, this returns 10 and is no error; a file that could not
        // be opened is one.
        if (!in && !in.eof()) failed = true;
        return static_cast<std::size_t>(in.gcount());
    };
    RemoteSettingsValues::Skipped skipped;
    auto values = RemoteSettingsValues::read(static_cast<std::size_t>(size), source, skipped);
    // Tested before the parse result, because a read cut short could otherwise be reported as bad
    // JSON.
    if (failed) {
        Console::error("[RemoteSettings] cannot read " + file_.string() +
                       "; keeping the values read before");
        return false;
    }
    if (!values) {
        Console::error("[RemoteSettings] " + file_.string() +
                       " is not a JSON object of keys and values; keeping the values read before");
        return false;
    }
    for (const auto& key : skipped.named)
        Console::warning("[RemoteSettings] skipping key '" + key +
                         "': its value is not a text, number or boolean");
    // The named list may be shorter than the count: with 12 skipped and 10 named, this reports 2
    // more.
    if (skipped.count > skipped.named.size())
        Console::warning("[RemoteSettings] skipping " +
                         std::to_string(skipped.count - skipped.named.size()) +
                         " more keys whose values are not texts, numbers or booleans");
    // A file saved again with the same content has a new stamp but raises no update.
    if (*values == values_) return false;
    values_ = std::move(*values);
    return true;
}

// ---------------------------------------------------------------------------------------

bool FakeRemoteSettings::hasKey(std::string_view key) const {
    return values_.find(key) != values_.end();
}

std::optional<std::string> FakeRemoteSettings::getString(std::string_view key) const {
    const auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

// A known key keeps its place in order_ and a new one goes to the end, so order_ lists each key
// once.
void FakeRemoteSettings::setValue(std::string_view key, std::string_view value) {
    const auto it = values_.find(key);
    if (it != values_.end()) {
        it->second = std::string(value);
        return;
    }
    values_.emplace(std::string(key), std::string(value));
    order_.emplace_back(key);
}

void FakeRemoteSettings::removeValue(std::string_view key) {
    const auto it = values_.find(key);
    if (it == values_.end()) return;
    values_.erase(it);
    std::erase(order_, key);
}

void FakeRemoteSettings::clear() {
    values_.clear();
    order_.clear();
}

// Replaces the whole set, so keys missing from the delivery are gone. For a=1, b=2, a=3 the result
// is a=3, b=2 in the order a, b. A simulated failure touches neither values nor count.
bool FakeRemoteSettings::deliverUpdate(
    const std::vector<std::pair<std::string, std::string>>& values) {
    if (failing_) {
        Console::info("[FakeRemoteSettings] simulated fetch failure (local fake): no update");
        return false;
    }
    clear();
    for (const auto& [key, value] : values) setValue(key, value);
    // Counted before the listeners run, so they see the new count along with the new values.
    ++deliveries_;
    raiseUpdated();
    return true;
}

}  // namespace engine
