#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace testsupport {

// A small SNTP responder on 127.0.0.1 at a free UDP port, for tests. It answers every
// request with a configurable transmit time, or with one of the faulty replies a client
// must refuse, or not at all.
class SntpTestServer {
  public:
    enum class Reply {
        Good,          // 48 bytes, mode 4, stratum 2, the configured transmit time
        Short,         // only the first 40 bytes of a good reply
        WrongMode,     // mode 3 (a client packet) instead of 4
        StratumZero,   // a "kiss of death" stratum
        ZeroTransmit,  // transmit timestamp 0
        Silent,        // no reply
    };

    SntpTestServer();  // starts at once
    ~SntpTestServer();
    SntpTestServer(const SntpTestServer&) = delete;
    SntpTestServer& operator=(const SntpTestServer&) = delete;

    std::uint16_t port() const { return port_; }

    // The time put in the transmit timestamp, as milliseconds since 1970-01-01 UTC; the
    // 32-bit seconds field wraps after 2036 as on the wire.
    void setUnixTimeMilliseconds(std::int64_t ms);
    void setReply(Reply reply);

    std::size_t requestCount() const;
    bool waitForRequests(std::size_t n, std::chrono::milliseconds timeout) const;
    // The bytes of the latest request.
    std::vector<std::uint8_t> lastRequest() const;

    // Fills a 48-byte reply the way the server sends it (for unit tests of a parser).
    static std::vector<std::uint8_t> makeReply(Reply reply, std::int64_t unixMilliseconds);

    void stop();

  private:
    void loop();

    int fd_ = -1;
    std::uint16_t port_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::int64_t unixMs_ = 0;
    Reply reply_ = Reply::Good;
    std::size_t count_ = 0;
    std::vector<std::uint8_t> last_;
};

}  // namespace testsupport
