#include "engine/platform/remote_settings.h"

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <system_error>
#include <unordered_map>
#include <unordered_set>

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

// Reads the members of a top-level JSON object in one pass: texts as they stand, numbers
// and booleans as their JSON text; anything else is skipped (counted, the first few
// named). Members are kept in file order, duplicates too (the caller resolves them).
class FlatObjectReader final : public nlohmann::json::json_sax_t {
  public:
    using json = nlohmann::json;

    std::vector<std::pair<std::string, std::optional<std::string>>> entries;
    std::vector<std::string> skipped;
    std::size_t skippedCount = 0;
    bool notObject = false;

    bool null() override { return scalar(std::nullopt); }
    bool boolean(bool value) override { return scalar(std::string(value ? "true" : "false")); }
    bool number_integer(json::number_integer_t value) override {
        return scalar(std::to_string(value));
    }
    bool number_unsigned(json::number_unsigned_t value) override {
        return scalar(std::to_string(value));
    }
    bool number_float(json::number_float_t value, const json::string_t&) override {
        return scalar(json(value).dump());
    }
    bool string(json::string_t& value) override { return scalar(std::move(value)); }
    bool binary(json::binary_t&) override { return scalar(std::nullopt); }
    bool start_object(std::size_t) override { return open(); }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override {
        if (depth_ == 0) notObject = true;
        return open();
    }
    bool end_array() override { return close(); }
    bool key(json::string_t& key) override {
        if (depth_ == 1) key_ = std::move(key);
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        return false;
    }

  private:
    bool open() {
        if (depth_ == 1) put(std::nullopt);  // an object or list as a value: skipped
        ++depth_;
        return true;
    }
    bool close() {
        --depth_;
        return true;
    }
    bool scalar(std::optional<std::string> text) {
        if (depth_ == 0) notObject = true;
        if (depth_ == 1) put(std::move(text));
        return true;
    }
    void put(std::optional<std::string> text) {
        if (!text) {
            ++skippedCount;
            if (skipped.size() < 10) skipped.push_back(key_);
        }
        entries.emplace_back(key_, std::move(text));
    }

    int depth_ = 0;
    std::string key_;
};

std::shared_ptr<RemoteSettings>& installedService() {
    static std::shared_ptr<RemoteSettings> service = std::make_shared<EmptyRemoteSettings>();
    return service;
}

}  // namespace

RemoteSettings::ListenerId RemoteSettings::addUpdateListener(UpdateListener listener) {
    const ListenerId id = nextId_++;
    listeners_.emplace_back(id, std::make_shared<UpdateListener>(std::move(listener)));
    return id;
}

void RemoteSettings::removeUpdateListener(ListenerId id) {
    std::erase_if(listeners_, [id](const auto& entry) { return entry.first == id; });
}

void RemoteSettings::raiseUpdated() {
    const auto snapshot = listeners_;
    for (const auto& [id, listener] : snapshot) {
        if (*listener) (*listener)();
    }
}

std::shared_ptr<RemoteSettings> RemoteSettings::current() {
    return installedService();
}

void RemoteSettings::install(std::shared_ptr<RemoteSettings> service) {
    installedService() = service ? std::move(service) : std::make_shared<EmptyRemoteSettings>();
}

// ---------------------------------------------------------------------------------------

LocalRemoteSettings::LocalRemoteSettings(std::filesystem::path file) : file_(std::move(file)) {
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
    return {order_.begin(), order_.end()};
}

bool LocalRemoteSettings::hasKey(std::string_view key) const {
    return values_.find(key) != values_.end();
}

std::optional<std::string> LocalRemoteSettings::getString(std::string_view key) const {
    const auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

void LocalRemoteSettings::poll() {
    const auto now = std::chrono::steady_clock::now();
    if (lastLook_ && now - *lastLook_ < pollInterval_) return;
    lastLook_ = now;
    if (reload()) raiseUpdated();
}

bool LocalRemoteSettings::reload() {
    std::error_code ec;
    const auto status = std::filesystem::status(file_, ec);
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
        if (!reportedNotRegular_)
            Console::error("[RemoteSettings] " + file_.string() +
                           " is not a regular file; keeping the values read before");
        reportedNotRegular_ = true;
        stamp_.reset();
        return false;
    }
    reportedNotRegular_ = false;
    if (!std::filesystem::exists(status)) {
        if (!stamp_ && values_.empty()) return false;
        stamp_.reset();
        size_ = 0;
        const bool hadValues = !values_.empty();
        values_.clear();
        order_.clear();
        if (hadValues) Console::info("[RemoteSettings] " + file_.string() + " is gone: no values");
        return hadValues;
    }
    const auto stamp = std::filesystem::last_write_time(file_, ec);
    const auto size = std::filesystem::file_size(file_, ec);
    if (ec) return false;
    if (stamp_ && *stamp_ == stamp && size_ == size) return false;
    stamp_ = stamp;
    size_ = size;
    if (size > kMaxFileBytes) {
        Console::error("[RemoteSettings] " + file_.string() + " is larger than " +
                       std::to_string(kMaxFileBytes / (1024 * 1024)) +
                       " MB; keeping the values read before");
        return false;
    }

    std::ifstream in(file_, std::ios::binary);
    std::string buffer;
    buffer.resize(static_cast<std::size_t>(size));
    in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    if (!in && !in.eof()) {
        Console::error("[RemoteSettings] cannot read " + file_.string() +
                       "; keeping the values read before");
        return false;
    }
    buffer.resize(static_cast<std::size_t>(in.gcount()));

    FlatObjectReader reader;
    // Every member has a colon (a text may hold more): room for them all in one block.
    reader.entries.reserve(static_cast<std::size_t>(std::count(buffer.begin(), buffer.end(), ':')));
    const bool parsed = nlohmann::json::sax_parse(buffer, &reader);
    if (!parsed || reader.notObject) {
        Console::error("[RemoteSettings] " + file_.string() +
                       " is not a JSON object of keys and values; keeping the values read before");
        return false;
    }
    for (const auto& key : reader.skipped)
        Console::warning("[RemoteSettings] skipping key '" + key +
                         "': its value is not a text, number or boolean");
    if (reader.skippedCount > reader.skipped.size())
        Console::warning("[RemoteSettings] skipping " +
                         std::to_string(reader.skippedCount - reader.skipped.size()) +
                         " more keys whose values are not texts, numbers or booleans");

    // One map from key to value, built in file order: a key keeps the place of its first
    // member and takes the value of its last; a key whose last member was skipped goes.
    // The keys move into the map (its nodes never move, so the order can view them).
    decltype(values_) values;
    std::vector<std::string_view> order;
    std::unordered_set<std::string_view> skippedLast;  // usually empty
    order.reserve(reader.entries.size());
    values.reserve(reader.entries.size());
    for (auto& [key, text] : reader.entries) {
        const auto [it, inserted] = values.try_emplace(std::move(key));
        if (inserted) order.push_back(it->first);
        if (text) {
            it->second = std::move(*text);
            if (!skippedLast.empty()) skippedLast.erase(it->first);
        } else {
            skippedLast.insert(it->first);
        }
    }
    if (!skippedLast.empty()) {
        std::erase_if(order, [&](std::string_view k) { return skippedLast.contains(k); });
        for (std::string_view k : skippedLast) values.erase(values.find(k));
    }
    if (values == values_ && order == order_) return false;
    // The old values go after the swap, and the order that viewed them with them.
    values_.swap(values);
    order_.swap(order);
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

bool FakeRemoteSettings::deliverUpdate(
    const std::vector<std::pair<std::string, std::string>>& values) {
    if (failing_) {
        Console::info("[FakeRemoteSettings] simulated fetch failure (local fake): no update");
        return false;
    }
    clear();
    for (const auto& [key, value] : values) setValue(key, value);
    ++deliveries_;
    raiseUpdated();
    return true;
}

}  // namespace engine
