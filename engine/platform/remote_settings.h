#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/remote_settings_values.h"

namespace engine {

// The platform's remote-settings service: keys with text values that the publisher can
// change without a new build, and an update event raised when new values have arrived.
// Everything runs on the main thread; the update event is raised from poll() (or, for the
// fake, from the call that delivers values), never from another thread.
class RemoteSettings {
  public:
    using UpdateListener = std::function<void()>;
    using ListenerId = std::uint64_t;

    virtual ~RemoteSettings() = default;

    // Where the values come from, for log lines.
    virtual std::string describe() const = 0;
    // Every key, in the service's own order.
    virtual std::vector<std::string> getKeys() const = 0;
    virtual bool hasKey(std::string_view key) const = 0;
    // The text value of a key (keys compare exactly); none when absent.
    virtual std::optional<std::string> getString(std::string_view key) const = 0;
    virtual std::size_t keyCount() const { return getKeys().size(); }
    // Looks for new values and raises the update event when some arrived.
    virtual void poll() {}

    ListenerId addUpdateListener(UpdateListener listener);
    void removeUpdateListener(ListenerId id);

    // The service the system reads. Until one is installed: a service without keys.
    static std::shared_ptr<RemoteSettings> current();
    // Installs a service; none restores the empty one.
    static void install(std::shared_ptr<RemoteSettings> service);

  protected:
    // Calls every listener, over a copy of the list (a listener may remove itself).
    void raiseUpdated();

  private:
    std::vector<std::pair<ListenerId, std::shared_ptr<UpdateListener>>> listeners_;
    ListenerId nextId_ = 1;
};

// The desktop service: a JSON object of keys and values in a file of the data folder. The
// file is read when the service is made and again when it changes (poll() looks at most
// once per poll interval); a change of values raises the update event. Text values are kept
// as they stand, numbers and booleans as their JSON text; other values are skipped with a
// warning. A damaged file, an over-large one, or something other than a regular file in
// its place is reported once and the values read before are kept. Reading is linear in
// the file's size.
class LocalRemoteSettings final : public RemoteSettings {
  public:
    // The file name in the data folder.
    static constexpr std::string_view kFileName = "remote_settings.json";
    // A larger file is refused with one error line (the values read before stay).
    static constexpr std::uintmax_t kMaxFileBytes = 8u * 1024u * 1024u;

    explicit LocalRemoteSettings(std::filesystem::path file);
    // Not copied: the listeners belong to the one service.
    LocalRemoteSettings(const LocalRemoteSettings&) = delete;
    LocalRemoteSettings& operator=(const LocalRemoteSettings&) = delete;
    // The service over kFileName in the application's data folder.
    static std::shared_ptr<LocalRemoteSettings> inDataFolder();

    std::string describe() const override;
    std::vector<std::string> getKeys() const override;
    bool hasKey(std::string_view key) const override;
    std::optional<std::string> getString(std::string_view key) const override;
    std::size_t keyCount() const override { return values_.size(); }
    void poll() override;

    // Real time between two looks at the file; zero looks on every poll.
    void setPollInterval(std::chrono::milliseconds interval) { pollInterval_ = interval; }
    const std::filesystem::path& file() const { return file_; }

  private:
    // Reads the file if its stamp changed; true when the values changed.
    bool reload();

    std::filesystem::path file_;
    RemoteSettingsValues values_;
    std::optional<std::filesystem::file_time_type> stamp_;
    std::uintmax_t size_ = 0;
    std::chrono::milliseconds pollInterval_{1000};
    std::optional<std::chrono::steady_clock::time_point> lastLook_;
    bool reportedNotRegular_ = false;
};

// A scriptable stand-in for tests: values set directly or delivered as an update, and
// deliveries that can be made to fail. It is local: nothing leaves the process.
class FakeRemoteSettings final : public RemoteSettings {
  public:
    std::string describe() const override { return "fake remote settings (local, in memory)"; }
    std::vector<std::string> getKeys() const override { return order_; }
    bool hasKey(std::string_view key) const override;
    std::optional<std::string> getString(std::string_view key) const override;
    std::size_t keyCount() const override { return order_.size(); }

    // Changes values at once, without an update event.
    void setValue(std::string_view key, std::string_view value);
    void removeValue(std::string_view key);
    void clear();

    // Replaces every value and raises the update event; while failing, changes nothing and
    // answers false.
    bool deliverUpdate(const std::vector<std::pair<std::string, std::string>>& values);
    // Raises the update event with the values as they stand.
    void raiseUpdate() { raiseUpdated(); }
    void setFailing(bool failing) { failing_ = failing; }
    int deliveries() const { return deliveries_; }

  private:
    std::map<std::string, std::string, std::less<>> values_;
    std::vector<std::string> order_;
    bool failing_ = false;
    int deliveries_ = 0;
};

}  // namespace engine
