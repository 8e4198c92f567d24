/*
 * Collects analytics events and appends them to a local file, one JSON object per line.
 * customEvent() turns the event into text, moves the file aside when the line would take it over
 * the size limit, and hands the text to appendLine(), which either adds the whole line or tries to
 * restore the old length. The user set by setUserId() goes into the lines written after it. The
 * fake keeps events in memory and answers with a preset result.
 */
#include "engine/platform/analytics_service.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/core/application.h"
#include "engine/core/clock.h"
#include "engine/core/console.h"

namespace engine {

// ---- event data -------------------------------------------------------------------------

void AnalyticsEventData::set(std::string_view key, Value value) {
    // An existing key keeps its place and only its value changes: setting a, b and then a again
    // leaves the order a, b. Keys therefore stay unique.
    for (Entry& entry : entries_) {
        if (entry.first == key) {
            entry.second = std::move(value);
            return;
        }
    }
    entries_.emplace_back(std::string(key), std::move(value));
}

// The result points into the stored entries, so it should not be kept across a later set().
const Value* AnalyticsEventData::find(std::string_view key) const {
    for (const Entry& entry : entries_) {
        if (entry.first == key) return &entry.second;
    }
    return nullptr;
}

std::string_view analyticsResultName(AnalyticsResult result) {
    switch (result) {
        case AnalyticsResult::Ok:
            return "Ok";
        case AnalyticsResult::NotInitialized:
            return "NotInitialized";
        case AnalyticsResult::AnalyticsDisabled:
            return "AnalyticsDisabled";
        case AnalyticsResult::TooManyItems:
            return "TooManyItems";
        case AnalyticsResult::SizeLimitReached:
            return "SizeLimitReached";
        case AnalyticsResult::TooManyRequests:
            return "TooManyRequests";
        case AnalyticsResult::InvalidData:
            return "InvalidData";
        case AnalyticsResult::UnsupportedPlatform:
            return "UnsupportedPlatform";
    }
    return "Unknown";
}

// ---- the current service ----------------------------------------------------------------

namespace {
std::shared_ptr<AnalyticsService>& installed() {
    static std::shared_ptr<AnalyticsService> service;
    return service;
}

// Kinds without a JSON form here are written as the name of their kind, so the field stays visible
// in the file.
nlohmann::ordered_json jsonOf(const Value& value) {
    switch (value.kind()) {
        case Value::Kind::None:
            return nullptr;
        case Value::Kind::Bool:
            return value.as<bool>();
        case Value::Kind::Int:
            return value.as<std::int64_t>();
        case Value::Kind::Double:
            return value.as<double>();
        case Value::Kind::String:
            return value.as<std::string>();
        default:
            return value.kindName();
    }
}
}  // namespace

// The data path is read when the default service is first needed, and that service keeps its file
// from then on.
std::shared_ptr<AnalyticsService> AnalyticsService::current() {
    std::shared_ptr<AnalyticsService>& service = installed();
    if (!service) {
        service = std::make_shared<LocalAnalyticsService>(
            std::filesystem::path(Application::persistentDataPath()) /
            LocalAnalyticsService::kFileName);
    }
    return service;
}

// Installing null empties the slot, and the next current() call creates a fresh local service.
void AnalyticsService::install(std::shared_ptr<AnalyticsService> service) {
    installed() = std::move(service);
}

// ---- local file service -----------------------------------------------------------------

LocalAnalyticsService::LocalAnalyticsService(std::filesystem::path file, std::uintmax_t maxBytes)
    : file_(std::move(file)), maxBytes_(maxBytes) {}

std::filesystem::path LocalAnalyticsService::rotatedFile() const {
    std::filesystem::path rotated = file_;
    // += extends the file name itself, where /= would add a directory level: "events.log" becomes
    // "events.log.1".
    rotated += ".1";
    return rotated;
}

std::string LocalAnalyticsService::describe() const {
    return "local analytics file " + file_.string();
}

AnalyticsResult LocalAnalyticsService::customEvent(std::string_view name,
                                                   const AnalyticsEventData& data) {
    if (name.empty()) return AnalyticsResult::InvalidData;
    // The ordered JSON type keeps insertion order, so each line reads event, data, time and then
    // user.
    nlohmann::ordered_json line;
    line["event"] = std::string(name);
    nlohmann::ordered_json fields = nlohmann::ordered_json::object();
    for (const auto& [key, value] : data) fields[key] = jsonOf(value);
    line["data"] = std::move(fields);
    const std::int64_t ticks = Clock::utcNow().ticks() - DateTime::kUnixEpochTicks;
    // The integer division cuts ticks to whole milliseconds and the second one gives seconds:
    // 12,345,678 ticks become 1234 and then 1.234.
    line["time"] = static_cast<double>(ticks / 10'000) / 1000.0;
    if (!userId_.empty()) line["user"] = userId_;
    // Invalid UTF-8 is written with replacement characters rather than refused.
    const std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);

    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(file_, ec);
    // The 1 is the line break. With a limit of 100 and 60 bytes in the file, a text of 39 still
    // fits and one of 40 rotates. A missing file sets ec and skips this, and an empty file takes a
    // line of any length.
    if (!ec && size > 0 && size + text.size() + 1 > maxBytes_) {
        // The rename replaces an earlier rotated file, so one older generation is kept. If it
        // fails, the line still goes to the current file.
        std::filesystem::rename(file_, rotatedFile(), ec);
        if (ec) {
            Console::warning("[Analytics] Cannot rotate the analytics file " + file_.string() +
                             ": " + ec.message());
        }
    }
    if (!appendLine(text)) return AnalyticsResult::NotInitialized;
    return AnalyticsResult::Ok;
}

bool LocalAnalyticsService::appendLine(const std::string& text) {
    std::string why;
    // Non-blocking, so a pipe in the file's place is refused at once instead of waiting
    // for a reader.
    const int fd =
        ::open(file_.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0644);
    bool written = false;
    if (fd < 0) {
        why = std::strerror(errno);
    } else {
        struct stat st {};
        // Asking the open descriptor, not the path, makes the answer apply to the very file that
        // is written below.
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            why = "not a regular file";
        } else {
            std::string line;
            // A last line cut by an earlier failure or a crash ends before this one starts.
            char last = '\n';
            // A failed read counts as a finished line, so no extra break is added.
            if (st.st_size > 0 && ::pread(fd, &last, 1, st.st_size - 1) != 1) last = '\n';
            if (last != '\n') line += '\n';
            line += text;
            line += '\n';
            std::size_t done = 0;
            // write() may take only part of the data: if 60 of 100 bytes go out, the next round
            // sends the other 40. An interrupted call is repeated, while a result of 0 ends the
            // loop so that it cannot spin.
            while (done < line.size()) {
                const ssize_t n = ::write(fd, line.data() + done, line.size() - done);
                if (n < 0 && errno == EINTR) continue;
                if (n <= 0) {
                    why = n < 0 ? std::strerror(errno) : "nothing written";
                    break;
                }
                done += static_cast<std::size_t>(n);
            }
            written = done == line.size();
            // Half a line is taken back, so the file holds whole lines only.
            if (!written && done > 0 && ::ftruncate(fd, st.st_size) != 0) {
                why += "; the partial line could not be taken back";
            }
        }
        ::close(fd);
    }
    if (!written) {
        // Only the first failure in a row is logged; the flag is cleared by the next success,
        // which logs the recovery.
        if (!writeFailing_)
            Console::warning("[Analytics] Cannot write the analytics file " + file_.string() +
                             ": " + why);
        writeFailing_ = true;
        return false;
    }
    if (writeFailing_) Console::info("[Analytics] Writing the analytics file again");
    writeFailing_ = false;
    return true;
}

// An empty identifier makes customEvent() leave the user field out again.
AnalyticsResult LocalAnalyticsService::setUserId(std::string_view userId) {
    userId_ = std::string(userId);
    return AnalyticsResult::Ok;
}

// ---- fake ---------------------------------------------------------------------------------

AnalyticsResult FakeAnalyticsService::customEvent(std::string_view name,
                                                  const AnalyticsEventData& data) {
    // The event holds its own copy of the data beside the address of the caller's object, and is
    // recorded whatever result_ says.
    events_.push_back({std::string(name), data, &data});
    return result_;
}

AnalyticsResult FakeAnalyticsService::setUserId(std::string_view userId) {
    userId_ = std::string(userId);
    return result_;
}

AnalyticsResult FakeAnalyticsService::flush() {
    ++flushes_;
    return result_;
}

}  // namespace engine
