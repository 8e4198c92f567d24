/*
 * Keeps a UTC time made of the device clock minus a stored offset, and answers the epoch while no
 * offset can be relied on. Booting fills the server bag and starts a check on the main thread; an
 * attempt thread then exchanges one UDP packet and ends in succeed() or fail(), while retry()
 * ticks on the main thread decide between waiting, another attempt and the HTTP fallback. The
 * flags that both sides use are guarded by one lock, and a check number lets a late failure be
 * told from a current one. The bag must be filled and the boot flag set before the first check.
 */
#include "framework/core/network/cloud_time.h"

#include <array>

#include "engine/core/console.h"
#include "engine/core/format.h"
#include "engine/core/game_object.h"
#include "engine/net/host_resolver.h"
#include "engine/net/udp_socket.h"
#include "framework/core/config/environment_controller.h"
#include "framework/core/log/zdebug.h"
#include "framework/core/network/download_helper.h"
#include "framework/core/util/math_extensions.h"

namespace {

// The class-wide state; every read and write of these fields (and of each component's
// isCurrentlyChecking) holds `locker`, and nothing else is done while it is held.
struct ClassState {
    // Also guards the Shared fields of every component, so the class-wide ready flag and a
    // component's checking flag can be read or changed as one step.
    std::mutex locker;
    // This flag decides whether the offset may be used: failing or resuming clears it and leaves
    // the offset and the server date as they were.
    bool timeIsReady = false;
    engine::DateTime serverDate;
    // Whole seconds, device clock minus network time: 120 means that the device is two minutes
    // ahead.
    std::optional<std::int64_t> ntpTimeOffset = 0;
    engine::ObjectHandle sharedInstance;
    // An unreachable server is one warning: set by the first failed attempt, cleared by a
    // success.
    bool failureWarned = false;
};

ClassState& classState() {
    static ClassState* state = new ClassState();  // outlives detached attempt threads at exit
    return *state;
}

// Indexed by dayOfWeek(), so Sunday must stay at 0; the months below start at 0 while month()
// starts at 1, hence the subtraction where they are read.
const char* const kDayNames[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                 "Thursday", "Friday", "Saturday"};
const char* const kMonthNames[] = {"January",   "February", "March",    "April",
                                   "May",       "June",     "July",     "August",
                                   "September", "October",  "November", "December"};

// The invariant culture's long date and long time: "Monday, 15 January 2024 12:00:00".
std::string longDateAndTime(const engine::DateTime& t) {
    using engine::format::integerPadded;
    return std::string(kDayNames[t.dayOfWeek()]) + ", " + integerPadded(t.day(), 2) + " " +
           kMonthNames[t.month() - 1] + " " + integerPadded(t.year(), 4) + " " +
           integerPadded(t.hour(), 2) + ":" + integerPadded(t.minute(), 2) + ":" +
           integerPadded(t.second(), 2);
}

// Reads four bytes, most significant first, as NTP sends them: 00 00 01 02 gives 258. There is no
// bounds check here, so the caller must know that at + 3 lies inside the span. The casts come
// before the shifts so that a high first byte does not reach the sign bit of an int.
std::uint32_t readU32(std::span<const std::uint8_t> b, std::size_t at) {
    return (static_cast<std::uint32_t>(b[at]) << 24) |
           (static_cast<std::uint32_t>(b[at + 1]) << 16) |
           (static_cast<std::uint32_t>(b[at + 2]) << 8) | static_cast<std::uint32_t>(b[at + 3]);
}

}  // namespace

// A copy takes over the address and the bag but gets its own Shared, has not booted and has no
// tries. Sharing the original's block would let an attempt of one component end the check of the
// other.
CloudTime::CloudTime(const CloudTime& other)
    : BootableBehaviour(other),
      ntpServerAddress_(other.ntpServerAddress_),
      poolBag_(other.poolBag_) {}

CloudTime::~CloudTime() = default;

// Resets the class-wide fields and leaves each component's Shared alone, so an attempt still in
// flight can write its result here afterwards. Wait for it to end first where that matters.
void CloudTime::resetClassState() {
    ClassState& s = classState();
    std::lock_guard lock(s.locker);
    s.timeIsReady = false;
    s.serverDate = engine::DateTime();
    s.ntpTimeOffset = 0;
    s.sharedInstance = {};
    s.failureWarned = false;
}

// --- readers

CloudTime* CloudTime::instance() {
    ClassState& s = classState();
    // The cached handle is resolved on each call; when it yields nothing, the scene is searched
    // again. A failed search is not remembered, so each call without a component logs another
    // error.
    if (auto* cached = static_cast<CloudTime*>(engine::Object::resolve(s.sharedInstance)))
        return cached;
    CloudTime* found = engine::findObjectOfType<CloudTime>();
    if (!found) {
        ZDebug::LogError(
            "[CloudTime] Could not locate a CloudTime object. You have to have exactly one "
            "CloudTime in the scene.");
        return nullptr;
    }
    s.sharedInstance = found->handle();
    return found;
}

engine::DateTime CloudTime::utcTime() {
    CloudTime* cloud = instance();
    return cloud ? cloud->utcTimeWithOffset() : epoc();
}

// The epoch doubles as the "no time" mark, so this is true without a component, before the first
// success, and after a resume until the next success.
bool CloudTime::IsOffine() {
    return utcTime() == epoc();
}

bool CloudTime::cloudTimeIsReady() {
    ClassState& s = classState();
    std::lock_guard lock(s.locker);
    return s.timeIsReady;
}

// Keeps the last success's date through later failures and resumes, so it can hold a date while
// utcTime() answers the epoch. It does not advance with the clock.
engine::DateTime CloudTime::serverDate() {
    ClassState& s = classState();
    std::lock_guard lock(s.locker);
    return s.serverDate;
}

// Flag and offset are copied under one lock, so they belong to the same result. Subtracting the
// offset undoes the device's error: a device at 12:02:00 with an offset of 120 gives 12:00:00. The
// result moves with the device clock between synchronisations.
engine::DateTime CloudTime::utcTimeWithOffset() const {
    bool ready;
    std::int64_t offset;
    {
        ClassState& s = classState();
        std::lock_guard lock(s.locker);
        ready = s.timeIsReady;
        offset = s.ntpTimeOffset.value_or(0);
    }
    if (!ready) return epoc();
    return engine::Clock::utcNow().add(
        engine::TimeSpan(-offset * engine::TimeSpan::kTicksPerSecond));
}

bool CloudTime::isCurrentlyChecking() const {
    std::lock_guard lock(classState().locker);
    return shared_->isCurrentlyChecking;
}

// --- boot

void CloudTime::bootstrap(Completion completion) {
    needsCompletion = true;
    if (completion) completion();
}

// The order matters: checkCloudTime() returns early unless hasBooted_ is set, and takes its number
// of tries from the filled bag. The completion does not wait for an answer, so the time is usually
// still missing when it runs.
void CloudTime::bootstrapDidComplete(Completion completion) {
    fillServerBag();
    hasBooted_ = true;
    checkCloudTime();
    if (completion) completion();
}

// Missing and empty keys are skipped, so a gap such as server 1 and server 3 without server 2
// gives a bag of two. The defaults go in just when the bag is still empty and are not mixed with
// configured hosts.
void CloudTime::fillServerBag() {
    for (const char* key : {"CloudTimeNTPServer1", "CloudTimeNTPServer2", "CloudTimeNTPServer3"}) {
        auto host = EnvironmentController::stringForKey(key);
        if (host && !host->empty()) poolBag_.Add(*host);
    }
    if (poolBag_.Count() == 0) addDefaultNTPservers();
}

void CloudTime::addDefaultNTPservers() {
    for (const char* host : defaultNTPServers) poolBag_.Add(host);
}

// --- the synchronisation cycle (main thread)

void CloudTime::checkCloudTime() {
    if (!hasBooted_) return;
    const bool checking = isCurrentlyChecking();
    ZDebug::LogYellow(std::string("[CloudTime] checkCloudTime [already checking?:") +
                      engine::format::boolText(checking) + "]");
    if (checking) return;
    // One try per host, used up by the ticks and not by this first attempt: three hosts allow
    // three ticks before the fallback.
    tryCount_ = poolBag_.Count();
    {
        ClassState& s = classState();
        std::lock_guard lock(s.locker);
        s.timeIsReady = false;
        shared_->isCurrentlyChecking = true;
        // A new number is taken here and not in retry(), because all attempts and the fallback of
        // one cycle belong to the same check.
        ++shared_->check;
    }
    UpdateNetworkTimeOffset();
    retryAfterDelay();
}

void CloudTime::retryAfterDelay() {
    // The engine calls the method by name, so the string must match the entry in ENGINE_MESSAGES.
    invoke("retry", 2.0);
}

// One tick of the cycle. With one host and quick failures, the tick at 2 s lowers the tries from 1
// to 0 and sends again, and the tick at 4 s reaches -1 and goes to the fallback.
void CloudTime::retry() {
    bool checking;
    bool ready;
    {
        ClassState& s = classState();
        std::lock_guard lock(s.locker);
        checking = shared_->isCurrentlyChecking;
        ready = s.timeIsReady;
    }
    // Scheduled before the tries are counted, since an attempt still in flight will need another
    // look. In the other case the next tick is scheduled after the new attempt below.
    if (checking) retryAfterDelay();
    if (ready) return;
    tryCount_ -= 1;
    if (tryCount_ < 0) {
        lastResort();
        return;
    }
    // A tick uses up a try even when it sends nothing. With three hosts and a silent first one,
    // the ticks at 2 and 4 s lower the tries to 1 while the 6 s time-out still runs.
    if (checking) return;
    ZDebug::LogYellow("[CloudTime] Didn't work the first time, let's try again. [tryCount:" +
                      std::to_string(tryCount_) + "]");
    {
        ClassState& s = classState();
        std::lock_guard lock(s.locker);
        s.timeIsReady = false;
        shared_->isCurrentlyChecking = true;
    }
    UpdateNetworkTimeOffset();
    retryAfterDelay();
}

// Takes the next host from the bag and hands the thread copies of host, port and check number, so
// a later attempt can change the members freely.
void CloudTime::UpdateNetworkTimeOffset() {
    ntpServerAddress_ = poolBag_.Next();
    int port = defaultNTPPort;
    if (auto configured = EnvironmentController::stringForKey("CloudTimeNTPPort")) {
        const int p = MathExtensions::parseInt(*configured, defaultNTPPort);
        // A value outside 1 to 65535, such as 0 or 70000, keeps the default; it would not survive
        // the narrowing to 16 bits in NtpImpl().
        if (p > 0 && p < 65536) port = p;
    }
    // A background thread per attempt, never joined; it holds only the shared fields.
    std::thread(&CloudTime::NtpImpl, shared_, ntpServerAddress_, port, currentCheck()).detach();
}

void CloudTime::lastResort() {
    ZDebug::LogYellow("[CloudTime] Didn't work at all. Falling back to HTTP");
    auto endpoint = EnvironmentController::stringForKey("CloudTimeHTTPFallbackEndpoint");
    // A missing key ends the cycle quietly, while an empty one is reported as a failure below.
    if (!endpoint) return;
    // Taken before the download starts, so that the answer is credited to the check that asked for
    // it.
    const std::uint64_t check = currentCheck();
    auto failed = [this, check](const std::string& reason) {
        // A warning: an offline device is no fault of the application.
        ZDebug::LogWarning("[CloudTime] CloudTimeHTTPFallbackEndpoint failed. Oh well. " + reason);
        fail(*shared_, check);
    };
    if (endpoint->empty()) {
        failed("URL is null or empty, skipping.");
        return;
    }
    DownloadHelper::download(
        this, *endpoint,
        [this, failed, check](const std::string&, const engine::WebRequest& request) {
            const std::string body = request.text();
            // Text that cannot be parsed becomes 0 and is refused by the test below. That test is
            // written as a negation so that NaN, for which every comparison is false, is refused
            // too.
            const double seconds = MathExtensions::parseDouble(body, 0.0);
            // Anything but a positive number of seconds would set the clock to 1970.
            if (!(seconds > 0) || seconds > 253402300799.0) {
                failed("The answer is not a positive number of seconds: \"" + body.substr(0, 64) +
                       "\"");
                return;
            }
            succeed(*shared_, engine::DateTime::fromUnixSeconds(seconds), check);
        },
        [failed](const std::string&, const std::string& error) { failed(error); },
        "cloudTimeFallback", 7.0f);
}

// --- results (any thread)

std::uint64_t CloudTime::currentCheck() const {
    ClassState& s = classState();
    std::lock_guard lock(s.locker);
    return shared_->check;
}

// Reports a time from outside the attempt threads; it counts for the check that is current at the
// moment of the call.
void CloudTime::checkTimeDidSucceed(const engine::DateTime& networkDateTime) {
    succeed(*shared_, networkDateTime, currentCheck());
}

void CloudTime::checkTimeDidFail() {
    fail(*shared_, currentCheck());
}

// Stores a result from either source. The integer division truncates toward zero, so a device
// 120.7 s ahead gives 120 and one 120.7 s behind gives -120. The clock is read before the logging,
// so the time spent there does not enter the offset.
void CloudTime::succeed(Shared& shared, const engine::DateTime& networkDateTime,
                        std::uint64_t check) {
    const engine::DateTime now = engine::Clock::utcNow();
    const std::int64_t offset = (now - networkDateTime).ticks() / engine::TimeSpan::kTicksPerSecond;
    const engine::DateTime recorded = networkDateTime.withKind(engine::DateTimeKind::Utc);
    // The line comes first, so whoever sees the time ready also finds the line logged.
    engine::Console::info("[CloudTime] Success: " + longDateAndTime(recorded));
    ClassState& s = classState();
    std::lock_guard lock(s.locker);
    s.serverDate = recorded;
    shared.isCurrentlyChecking = false;
    s.timeIsReady = true;
    s.ntpTimeOffset = offset;
    s.failureWarned = false;
    // Keeps the highest number, so a late success of an older check cannot lower it and let an old
    // failure through.
    if (check > shared.succeededCheck) shared.succeededCheck = check;
}

// Ends an attempt without a result. If check 3 has succeeded, a failure of check 2 or 3 is
// dropped, while one of check 4 clears both flags.
void CloudTime::fail(Shared& shared, std::uint64_t check) {
    ClassState& s = classState();
    std::lock_guard lock(s.locker);
    if (shared.succeededCheck >= check) return;  // that check has its time already
    s.timeIsReady = false;
    shared.isCurrentlyChecking = false;
}

// Tests the length first, because the reads below reach byte 47. Each refusal fills the error text
// that NtpImpl() logs.
std::optional<engine::DateTime> CloudTime::networkTimeFromReply(std::span<const std::uint8_t> reply,
                                                                std::string& error) {
    if (reply.size() < 48) {
        error = "reply of " + std::to_string(reply.size()) + " bytes is too short";
        return std::nullopt;
    }
    // The mode is the low three bits of the first byte: 0x24 & 0x07 is 4, a server's reply. The
    // bits above it are not looked at.
    const int mode = reply[0] & 0x07;
    if (mode != 4) {
        error = "reply is not from a server (mode " + std::to_string(mode) + ")";
        return std::nullopt;
    }
    const int stratum = reply[1];
    if (stratum < 1 || stratum > 15) {
        error = "reply has stratum " + std::to_string(stratum);
        return std::nullopt;
    }
    const std::uint64_t seconds32 = readU32(reply, 40);
    const std::uint64_t fraction = readU32(reply, 44);
    if (seconds32 == 0 && fraction == 0) {
        error = "reply has no transmit time";
        return std::nullopt;
    }
    // Seconds with the top bit clear are past the 2036 wrap of the 32-bit field.
    const std::uint64_t seconds =
        (seconds32 & 0x80000000u) ? seconds32 : seconds32 + 0x100000000ull;
    // The fraction counts 1/2^32 seconds: 0x40000000 * 1000 / 2^32 is 250 ms. The 64-bit type is
    // needed, since the product exceeds 32 bits. Anything below a millisecond is dropped.
    const std::uint64_t milliseconds = seconds * 1000 + (fraction * 1000) / 0x100000000ull;
    static const engine::DateTime era =
        *engine::DateTime::fromParts(1900, 1, 1, 0, 0, 0, engine::DateTimeKind::Utc);
    // A tick is 100 ns, so a millisecond is 10,000 of them.
    return engine::DateTime(era.ticks() + static_cast<std::int64_t>(milliseconds) * 10'000,
                            engine::DateTimeKind::Utc);
}

// --- one attempt (its own thread)

void CloudTime::NtpImpl(std::shared_ptr<Shared> shared, std::string host, int port,
                        std::uint64_t check) {
    std::string error;
    // Resolves, sends and receives in one lambda, so that each failing step can simply return with
    // its reason in error and all of them meet in the one failure path below.
    auto attempt = [&]() -> std::optional<engine::DateTime> {
        const auto addresses = engine::HostResolver::resolveIPv4(host, error);
        if (addresses.empty()) return std::nullopt;
        engine::UdpSocket socket;
        if (!socket.open(error) ||
            !socket.setTimeouts(ntpTimeoutMilliseconds, ntpTimeoutMilliseconds, error) ||
            !socket.connect(addresses.front(), static_cast<std::uint16_t>(port), error))
            return std::nullopt;
        std::array<std::uint8_t, 48> request{};
        request[0] = 0x1B;  // leap 0, version 3, mode 3 (client)
        if (!socket.send(request, error)) return std::nullopt;
        std::array<std::uint8_t, 512> reply{};
        const auto received = socket.receive(reply, error);
        socket.close();
        if (!received) return std::nullopt;
        // Just the bytes received are passed on, so a short reply fails the length test and is not
        // padded by the zeroed buffer.
        return networkTimeFromReply(std::span<const std::uint8_t>(reply.data(), *received), error);
    };
    if (auto networkTime = attempt()) {
        succeed(*shared, *networkTime, check);
        return;
    }
    // Straight to the console, whatever the framework's log level: a warning the first time
    // since the last success, an info line for each attempt after it.
    bool warned;
    {
        // Reading and setting the flag under one lock lets one thread alone give the warning when
        // two attempts fail together.
        ClassState& s = classState();
        std::lock_guard lock(s.locker);
        warned = s.failureWarned;
        s.failureWarned = true;
    }
    engine::Console::log(
        warned ? engine::LogType::Info : engine::LogType::Warning,
        "[CloudTime] NtpImpl() failed: " + host + ":" + std::to_string(port) + ": " + error);
    // Comes after the log line, so whoever sees the check ended also finds its failure logged.
    fail(*shared, check);
}

// --- lifecycle

void CloudTime::onApplicationPause(bool paused) {
    if (paused) return;
    {
        ClassState& s = classState();
        std::lock_guard lock(s.locker);
        s.timeIsReady = false;
    }
    checkCloudTime();
}

void CloudTime::onDestroy() {
    ClassState& s = classState();
    // Destroying a component other than the cached one must leave the cache alone.
    if (s.sharedInstance == handle()) s.sharedInstance = {};
}
