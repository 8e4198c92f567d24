#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/value.h"

namespace engine {

// The data of one analytics event: text keys with boxed values, kept in insertion order
// (the order in which they are sent). Setting a key that is there replaces its value in
// place.
class AnalyticsEventData {
  public:
    using Entry = std::pair<std::string, Value>;

    void set(std::string_view key, Value value);
    // The value under key, or nullptr.
    const Value* find(std::string_view key) const;
    bool contains(std::string_view key) const { return find(key) != nullptr; }
    void clear() { entries_.clear(); }
    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    const std::vector<Entry>& entries() const { return entries_; }
    auto begin() const { return entries_.begin(); }
    auto end() const { return entries_.end(); }

  private:
    std::vector<Entry> entries_;
};

// The answer of the analytics service to a call.
enum class AnalyticsResult {
    Ok,
    NotInitialized,
    AnalyticsDisabled,
    TooManyItems,
    SizeLimitReached,
    TooManyRequests,
    InvalidData,
    UnsupportedPlatform,
};
std::string_view analyticsResultName(AnalyticsResult result);

// The platform's analytics service: named custom events with data, a user id, and a
// flush of what it holds. Names beginning with kReservedPrefix belong to the service.
// Main thread only.
class AnalyticsService {
  public:
    static constexpr std::string_view kReservedPrefix = "sys_";

    virtual ~AnalyticsService() = default;

    // Where the events go, for log lines.
    virtual std::string describe() const = 0;
    virtual AnalyticsResult customEvent(std::string_view name, const AnalyticsEventData& data) = 0;
    virtual AnalyticsResult setUserId(std::string_view userId) = 0;
    virtual AnalyticsResult flush() = 0;

    // The service the system uses. Until one is installed: the local file service in the
    // data folder current at the first use.
    static std::shared_ptr<AnalyticsService> current();
    // Installs a service; none goes back to the default.
    static void install(std::shared_ptr<AnalyticsService> service);
};

// The desktop service: every event is appended at once as one JSON line
// {"event":NAME,"data":{...},"time":SECONDS,"user":ID} to a file ("analytics.jsonl" in
// the data folder): the data keys in insertion order, the time in seconds since
// 1970-01-01 UTC (milliseconds kept), the user only once one is set. Texts, numbers,
// booleans and none are written as JSON values, other values as their kind's name. When
// a line would take the file past the size limit, the file is first renamed to
// "analytics.jsonl.1" (replacing the one before), so the two files together never hold
// much more than twice the limit. Nothing leaves the machine.
class LocalAnalyticsService final : public AnalyticsService {
  public:
    static constexpr std::string_view kFileName = "analytics.jsonl";
    static constexpr std::uintmax_t kDefaultMaxBytes = 4u * 1024u * 1024u;

    explicit LocalAnalyticsService(std::filesystem::path file,
                                   std::uintmax_t maxBytes = kDefaultMaxBytes);

    std::string describe() const override;
    // An empty name is InvalidData; a file that cannot be written is NotInitialized
    // (logged once until writing works again). Each event is one whole line or nothing;
    // a file whose last line was cut gets a line break before the next event. Only a
    // regular file is written (a pipe or a folder in its place is refused, never waited on).
    AnalyticsResult customEvent(std::string_view name, const AnalyticsEventData& data) override;
    AnalyticsResult setUserId(std::string_view userId) override;
    // Lines are written as they come: nothing is held back.
    AnalyticsResult flush() override { return AnalyticsResult::Ok; }

    const std::filesystem::path& file() const { return file_; }
    // The file the full one is renamed to.
    std::filesystem::path rotatedFile() const;

  private:
    // Appends the line whole or not at all; false when it could not be written.
    bool appendLine(const std::string& text);

    std::filesystem::path file_;
    std::uintmax_t maxBytes_;
    std::string userId_;
    // A failed write is reported once, and again once writing works.
    bool writeFailing_ = false;
};

// A scriptable stand-in for tests: records every call and answers the result it is set
// to (Ok unless told otherwise). It is local: nothing leaves the process.
class FakeAnalyticsService final : public AnalyticsService {
  public:
    struct RecordedEvent {
        std::string name;
        AnalyticsEventData data;
        // The data object handed in, to tell whether two calls shared one.
        const AnalyticsEventData* source = nullptr;
    };

    std::string describe() const override { return "fake analytics (local, in memory)"; }
    AnalyticsResult customEvent(std::string_view name, const AnalyticsEventData& data) override;
    AnalyticsResult setUserId(std::string_view userId) override;
    AnalyticsResult flush() override;

    // The answer of every later call; a refused event is recorded all the same.
    void setResult(AnalyticsResult result) { result_ = result; }
    const std::vector<RecordedEvent>& events() const { return events_; }
    const std::string& userId() const { return userId_; }
    int flushes() const { return flushes_; }

  private:
    AnalyticsResult result_ = AnalyticsResult::Ok;
    std::vector<RecordedEvent> events_;
    std::string userId_;
    int flushes_ = 0;
};

}  // namespace engine
