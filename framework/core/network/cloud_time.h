#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>

#include "engine/core/clock.h"
#include "framework/core/lifecycle/bootable_behaviour.h"
#include "framework/core/util/shuffle_bag.h"

// Universal time that the player cannot move by changing the device clock. When boot
// completes it asks NTP servers for the time over UDP, one background thread per
// attempt, retries every 2 seconds through its servers, then falls back to an HTTP
// endpoint whose body is the Unix time in seconds, and keeps the device clock's offset.
// Until a synchronisation succeeds (and again after each return from the background)
// it answers the Unix epoch, which its users read as "no network time".
//
// Configuration: "CloudTimeNTPServer1" to "CloudTimeNTPServer3" (hosts),
// "CloudTimeNTPPort" (default 123), "CloudTimeHTTPFallbackEndpoint" (URL; missing means
// no fallback).
class CloudTime : public BootableBehaviour {
    ENGINE_COMPONENT(, CloudTime)
    ENGINE_MESSAGES(BootableBehaviour, ENGINE_MESSAGE(retry))

  public:
    static constexpr const char* defaultNTPServers[3] = {"0.pool.ntp.org", "1.pool.ntp.org",
                                                         "2.pool.ntp.org"};
    static constexpr int defaultNTPPort = 123;
    // Send and receive time-out of one attempt's socket.
    static inline int ntpTimeoutMilliseconds = 6000;

    CloudTime() = default;
    CloudTime(const CloudTime& other);
    ~CloudTime() override;

    // The component of the loaded scenes, found on first use; none (with an error line).
    static CloudTime* instance();
    static engine::DateTime utcTime();
    static bool IsOffine();
    static engine::DateTime epoc() { return engine::DateTime::unixEpoch(); }
    // The network time when there is one, else the device's universal time: "now" for
    // everything that stamps or compares dates (TimeController::timeNow answers this).
    static engine::DateTime nowOrDeviceTime() {
        const engine::DateTime cloud = utcTime();
        return cloud == epoc() ? engine::Clock::utcNow() : cloud;
    }
    static bool cloudTimeIsReady();
    // The network time of the last success (the zero date-time before any).
    static engine::DateTime serverDate();

    engine::DateTime utcTimeWithOffset() const;

    void bootstrap(Completion completion) override;
    void bootstrapDidComplete(Completion completion) override;

    // Fills the server bag from the configuration, or with the default hosts.
    void fillServerBag();
    void checkCloudTime();
    void UpdateNetworkTimeOffset();
    void checkTimeDidSucceed(const engine::DateTime& networkDateTime);
    void checkTimeDidFail();

    bool hasBooted() const { return hasBooted_; }
    bool isCurrentlyChecking() const;
    int tryCount() const { return tryCount_; }
    const std::string& ntpServerAddress() const { return ntpServerAddress_; }
    const ShuffleBag<std::string>& poolBag() const { return poolBag_; }

    // Reads an SNTP reply: none unless it is at least 48 bytes long, in server mode, of
    // stratum 1 to 15 and with a non-zero transmit time. Seconds in the first half of the
    // 32-bit range belong to the era that begins in 2036.
    static std::optional<engine::DateTime> networkTimeFromReply(std::span<const std::uint8_t> reply,
                                                                std::string& error);

    // Back to the state of a fresh process (no synchronisation, no cached component).
    static void resetClassState();

  protected:
    void onApplicationPause(bool paused) override;
    void onDestroy() override;

  private:
    // The fields guarded by the lock that the component shares with its attempt threads,
    // so that a thread never touches the component itself.
    struct Shared {
        bool isCurrentlyChecking = false;
        // Each check (from checkCloudTime until its success) has a number; a failure that
        // reports for a check that has already succeeded changes nothing.
        std::uint64_t check = 0;
        std::uint64_t succeededCheck = 0;
    };

    void retry();
    void retryAfterDelay();
    void lastResort();
    void addDefaultNTPservers();
    static void NtpImpl(std::shared_ptr<Shared> shared, std::string host, int port,
                        std::uint64_t check);
    static void succeed(Shared& shared, const engine::DateTime& networkDateTime,
                        std::uint64_t check);
    static void fail(Shared& shared, std::uint64_t check);
    std::uint64_t currentCheck() const;

    std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
    std::string ntpServerAddress_ = "pool.ntp.org";
    bool hasBooted_ = false;
    ShuffleBag<std::string> poolBag_;
    int tryCount_ = 0;
};
