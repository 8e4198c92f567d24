/*
 * Holds typed values in one process-wide map behind a mutex and mirrors them to a JSON file. Each
 * read or change of an entry takes the lock, then loads the file if that has not happened yet;
 * save() and reload() take the lock but never load. Changes touch the map and raise a dirty flag,
 * which save() tests before it writes. Trouble found while loading raises a second flag, which
 * makes save() move the old file aside first.
 */
#include "engine/core/preferences.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>
#include <variant>

#include "engine/core/application.h"
#include "engine/core/atomic_file.h"
#include "engine/core/console.h"
#include "engine/core/file_read.h"

namespace engine {

namespace {

constexpr const char* kFileName = "preferences.json";
constexpr int kFormatVersion = 1;

using Entry = std::variant<int, float, std::string>;

// The mutex guards every other field. The path is fixed at load time, so save() writes to the
// folder the entries came from even if the data folder has changed since.
struct Store {
    std::mutex mutex;
    bool loaded = false;
    bool dirty = false;
    bool damaged = false;  // the file on disk did not read; keep it aside before replacing
    std::string path;
    // std::less<> lets find() take a string_view without building a std::string for each lookup.
    std::map<std::string, Entry, std::less<>> entries;
};

Store& store() {
    static Store s;
    return s;
}

// JSON has no text for NaN or the infinities; they are written as strings.
nlohmann::json floatToJson(float v) {
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
    return static_cast<double>(v);
}

bool floatFromJson(const nlohmann::json& j, float& out) {
    if (j.is_number()) {
        // A float widened to double and narrowed again is the same float, so 0.1f survives a save
        // and a load exactly.
        out = static_cast<float>(j.get<double>());
        return true;
    }
    if (j.is_string()) {
        const auto& s = j.get_ref<const std::string&>();
        if (s == "NaN")
            out = std::nanf("");
        else if (s == "Infinity")
            out = INFINITY;
        else if (s == "-Infinity")
            out = -INFINITY;
        else
            return false;
        return true;
    }
    return false;
}

bool entryFromJson(const nlohmann::json& j, Entry& out) {
    // An entry is an object with exactly one member, type name to value, such as {"int":4}. With
    // two members the type would be ambiguous.
    if (!j.is_object() || j.size() != 1) return false;
    const auto it = j.begin();
    const std::string& type = it.key();
    const nlohmann::json& value = it.value();
    if (type == "int" && value.is_number_integer()) {
        // Read as 64 bits first, so that 99999999999 fails the range check instead of being cut
        // down to some other int.
        const auto v = value.get<std::int64_t>();
        if (v < INT32_MIN || v > INT32_MAX) return false;
        out = static_cast<int>(v);
        return true;
    }
    if (type == "float") {
        float f = 0;
        if (!floatFromJson(value, f)) return false;
        out = f;
        return true;
    }
    if (type == "string" && value.is_string()) {
        out = value.get<std::string>();
        return true;
    }
    return false;
}

// Inverse of entryFromJson(). The type name in the file is what tells the float NaN,
// {"float":"NaN"}, from the text {"string":"NaN"}, and an int 2 from a float 2.
nlohmann::json entryToJson(const Entry& e) {
    nlohmann::json j = nlohmann::json::object();
    if (const int* i = std::get_if<int>(&e))
        j["int"] = *i;
    else if (const float* f = std::get_if<float>(&e))
        j["float"] = floatToJson(*f);
    else
        j["string"] = std::get<std::string>(e);
    return j;
}

void markDamaged(Store& s, const std::string& reason) {
    s.damaged = true;
    Console::warning("[Preferences] The preference file " + s.path + " is damaged (" + reason +
                     "); preferences read as empty until it is replaced by the next save");
}

// The caller holds the mutex. Every early return leaves the entries empty, since they are filled
// only after the whole file has parsed.
void loadLocked(Store& s) {
    if (s.loaded) return;
    // Set before the file is looked at, so a failed load is not tried again, nor its warning
    // repeated, at each access; only reload() allows another attempt.
    s.loaded = true;
    s.dirty = false;
    s.damaged = false;
    s.entries.clear();
    s.path = Preferences::filePath();

    std::error_code ec;
    const auto status = std::filesystem::status(s.path, ec);
    if (!std::filesystem::exists(status)) return;  // first run: nothing stored yet
    // A folder, a pipe or a device is never read (a pipe would block the start).
    if (!std::filesystem::is_regular_file(status)) {
        markDamaged(s, "it is not a regular file");
        return;
    }
    // Far above any real preference store; the size is checked before anything is read.
    constexpr std::size_t kMaxPreferencesBytes = 8u << 20;
    const FileRead read = readRegularFile(s.path, kMaxPreferencesBytes);
    if (!read.bytes) {
        markDamaged(s, read.missing ? std::string("it disappeared") : read.error);
        return;
    }
    // With exceptions turned off, malformed text gives a discarded value instead of a throw.
    const auto root = nlohmann::json::parse(*read.bytes, nullptr, false);
    if (root.is_discarded()) {
        markDamaged(s, "not valid JSON");
        return;
    }
    if (!root.is_object() || !root.contains("entries") || !root["entries"].is_object()) {
        markDamaged(s, "no entries object");
        return;
    }
    std::size_t skipped = 0;
    for (const auto& [key, value] : root["entries"].items()) {
        Entry e;
        if (entryFromJson(value, e))
            s.entries.emplace(key, std::move(e));
        else
            ++skipped;
    }
    if (skipped > 0) {
        // The good entries stay usable, but the file counts as damaged all the same: the next save
        // would otherwise drop the skipped entries for good.
        s.damaged = true;
        Console::warning("[Preferences] Skipped " + std::to_string(skipped) +
                         " damaged entries in " + s.path);
    }
}

// Does not lock, because std::mutex is not recursive and the callers already hold it.
Store& loaded() {
    Store& s = store();
    loadLocked(s);
    return s;
}

// Null both for a missing key and for a value of another type, which is how getters come to answer
// the default. The pointer leads into the map, so it may be used only while the lock is held.
template <typename T>
const T* find(Store& s, std::string_view key) {
    auto it = s.entries.find(key);
    if (it == s.entries.end()) return nullptr;
    return std::get_if<T>(&it->second);
}

void put(std::string_view key, Entry value) {
    Store& s = store();
    std::lock_guard lock(s.mutex);
    loadLocked(s);
    auto it = s.entries.find(key);
    if (it != s.entries.end()) {
        // Variants compare their type before their value, so int 1 replaced by float 1.0 is a
        // change. NaN never equals itself, so storing it again marks the store dirty each time.
        if (it->second == value) return;
        it->second = std::move(value);
    } else {
        s.entries.emplace(std::string(key), std::move(value));
    }
    s.dirty = true;
}

}  // namespace

int Preferences::getInt(std::string_view key, int defaultValue) {
    std::lock_guard lock(store().mutex);
    const int* v = find<int>(loaded(), key);
    return v ? *v : defaultValue;
}

void Preferences::setInt(std::string_view key, int value) {
    put(key, value);
}

float Preferences::getFloat(std::string_view key, float defaultValue) {
    std::lock_guard lock(store().mutex);
    const float* v = find<float>(loaded(), key);
    return v ? *v : defaultValue;
}

void Preferences::setFloat(std::string_view key, float value) {
    put(key, value);
}

std::string Preferences::getString(std::string_view key, std::string_view defaultValue) {
    std::lock_guard lock(store().mutex);
    const std::string* v = find<std::string>(loaded(), key);
    // The text is copied while the lock is still held; a reference into the map could dangle after
    // another thread's change.
    return v ? *v : std::string(defaultValue);
}

void Preferences::setString(std::string_view key, std::string_view value) {
    // The explicit std::string is needed: a string_view does not convert to Entry implicitly.
    put(key, std::string(value));
}

bool Preferences::hasKey(std::string_view key) {
    std::lock_guard lock(store().mutex);
    Store& s = loaded();
    return s.entries.find(key) != s.entries.end();
}

void Preferences::deleteKey(std::string_view key) {
    std::lock_guard lock(store().mutex);
    Store& s = loaded();
    auto it = s.entries.find(key);
    if (it == s.entries.end()) return;
    s.entries.erase(it);
    s.dirty = true;
}

void Preferences::deleteAll() {
    std::lock_guard lock(store().mutex);
    Store& s = loaded();
    // Deleting from an empty store is no change, so it does not cause a write.
    if (s.entries.empty()) return;
    s.entries.clear();
    s.dirty = true;
}

bool Preferences::save() {
    Store& s = store();
    std::lock_guard lock(s.mutex);
    // Changes load the store first, so one that is not loaded has nothing to write.
    if (!s.loaded || !s.dirty) return true;

    nlohmann::json entries = nlohmann::json::object();
    for (const auto& [key, value] : s.entries) entries[key] = entryToJson(value);
    const nlohmann::json root = {{"format", kFormatVersion}, {"entries", std::move(entries)}};
    // Invalid UTF-8 in a key or text becomes U+FFFD rather than failing the whole save.
    const std::string data =
        root.dump(1, '\t', false, nlohmann::json::error_handler_t::replace) + "\n";

    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(s.path).parent_path(), ec);
    if (s.damaged && std::filesystem::exists(s.path, ec)) {
        const std::string aside = s.path + ".damaged";
        std::filesystem::rename(s.path, aside, ec);
        if (ec) {
            Console::error("[Preferences] Could not keep the damaged file as " + aside + ": " +
                           ec.message() + "; not saving");
            // Returning here leaves both flags set and the damaged file in place, so a later save
            // tries the rename again.
            return false;
        }
        Console::warning("[Preferences] Kept the damaged preference file as " + aside);
    }
    // Cleared before the write: if the write fails, the retry goes straight to writing instead of
    // looking for a damaged file again.
    s.damaged = false;
    std::string error;
    bool folderSynced = true;
    if (!writeFileAtomically(s.path, data, error, &folderSynced)) {
        Console::error("[Preferences] Could not save " + s.path + ": " + error);
        return false;
    }
    // A folder that could not be synced earns a warning only; the new file is written, so the save
    // still counts as done.
    if (!folderSynced) {
        Console::warning("[Preferences] Could not sync folder " +
                         std::filesystem::path(s.path).parent_path().string());
    }
    // Reached only after a successful write, so a failed one leaves the changes pending for the
    // next save().
    s.dirty = false;
    return true;
}

void Preferences::reload() {
    Store& s = store();
    std::lock_guard lock(s.mutex);
    // The path needs no reset, as the next load works it out anew.
    s.loaded = false;
    s.dirty = false;
    s.damaged = false;
    s.entries.clear();
}

std::string Preferences::filePath() {
    return (std::filesystem::path(Application::persistentDataPath()) / kFileName).string();
}

}  // namespace engine
