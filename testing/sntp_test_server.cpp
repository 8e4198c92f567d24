/*
 * Answers time requests over loopback UDP from one background thread. The constructor binds the
 * socket and starts the thread, which polls for a datagram, records it, copies the configured
 * reply and time under the mutex, wakes waiters and sends what makeReply builds. Callers change
 * the settings and read the records through the same mutex, so both may happen while the thread
 * runs. The destructor goes through stop(), which ends the thread before it closes the socket.
 */
#include "testing/sntp_test_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace testsupport {

namespace {

// 70 years with 17 leap days: 25567 days of 86400 seconds.
constexpr std::int64_t kSecondsFrom1900To1970 = 2208988800LL;

// Writes v in network byte order, highest byte first; b must already hold at + 4 bytes.
void putU32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
    b[at] = static_cast<std::uint8_t>(v >> 24);
    b[at + 1] = static_cast<std::uint8_t>(v >> 16);
    b[at + 2] = static_cast<std::uint8_t>(v >> 8);
    b[at + 3] = static_cast<std::uint8_t>(v);
}

}  // namespace

std::vector<std::uint8_t> SntpTestServer::makeReply(Reply reply, std::int64_t unixMilliseconds) {
    std::vector<std::uint8_t> b(48, 0);
    b[0] = reply == Reply::WrongMode ? 0x1B : 0x1C;  // leap 0, version 3, mode 3 or 4
    b[1] = reply == Reply::StratumZero ? 0 : 2;
    b[2] = 6;
    b[3] = 0xEC;
    const std::int64_t ntpMs = unixMilliseconds + kSecondsFrom1900To1970 * 1000;
    std::int64_t seconds = ntpMs / 1000;
    std::int64_t millis = ntpMs % 1000;
    // Before 1900 the remainder is negative, so a second is borrowed: -1 ms becomes second -1 and
    // 999 ms.
    if (millis < 0) {
        millis += 1000;
        --seconds;
    }
    const auto s32 = static_cast<std::uint32_t>(static_cast<std::uint64_t>(seconds) & 0xFFFFFFFFu);
    // The fraction counts units of 1/2^32 second: 500 ms gives 0x80000000.
    const auto f32 = static_cast<std::uint32_t>((static_cast<std::uint64_t>(millis) << 32) / 1000);
    putU32(b, 16, s32);  // reference
    putU32(b, 32, s32);  // receive
    putU32(b, 36, f32);
    if (reply != Reply::ZeroTransmit) {
        putU32(b, 40, s32);
        putU32(b, 44, f32);
    }
    // The cut at byte 40 drops exactly the transmit timestamp.
    if (reply == Reply::Short) b.resize(40);
    return b;
}

SntpTestServer::SntpTestServer() {
    fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0) {
        std::perror("SntpTestServer socket");
        std::abort();
    }
    sockaddr_in sin{};
    sin.sin_family = AF_INET;
    sin.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&sin), sizeof sin) != 0) {
        std::perror("SntpTestServer bind");
        std::abort();
    }
    // The bind asked for port 0, so the system's choice is read back here, before the thread
    // starts.
    socklen_t len = sizeof sin;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&sin), &len);
    port_ = ntohs(sin.sin_port);
    thread_ = std::thread([this] { loop(); });
}

SntpTestServer::~SntpTestServer() {
    stop();
}

void SntpTestServer::setUnixTimeMilliseconds(std::int64_t ms) {
    std::lock_guard lock(mutex_);
    unixMs_ = ms;
}

void SntpTestServer::setReply(Reply reply) {
    std::lock_guard lock(mutex_);
    reply_ = reply;
}

std::size_t SntpTestServer::requestCount() const {
    std::lock_guard lock(mutex_);
    return count_;
}

bool SntpTestServer::waitForRequests(std::size_t n, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    // Requests counted before the call satisfy the wait too; false means the timeout passed with
    // fewer than n.
    return changed_.wait_for(lock, timeout, [&] { return count_ >= n; });
}

std::vector<std::uint8_t> SntpTestServer::lastRequest() const {
    std::lock_guard lock(mutex_);
    return last_;
}

void SntpTestServer::stop() {
    // Only the first call does the work, so a stop() before the destructor is harmless.
    if (stopping_.exchange(true)) return;
    // The loop uses fd_ until it sees the flag, so the join must precede the close.
    if (thread_.joinable()) thread_.join();
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

void SntpTestServer::loop() {
    while (!stopping_) {
        pollfd p{fd_, POLLIN, 0};
        // The 50 ms limit bounds how long an idle loop takes to notice stopping_.
        if (::poll(&p, 1, 50) <= 0) continue;
        std::uint8_t buffer[512];
        sockaddr_in peer{};
        socklen_t len = sizeof peer;
        const ssize_t n =
            ::recvfrom(fd_, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&peer), &len);
        if (n < 0) continue;
        Reply reply;
        std::int64_t ms;
        {
            std::lock_guard lock(mutex_);
            ++count_;
            last_.assign(buffer, buffer + n);
            reply = reply_;
            ms = unixMs_;
        }
        // Waiters wake before the reply is sent, and for Silent requests too.
        changed_.notify_all();
        if (reply == Reply::Silent) continue;
        const auto out = makeReply(reply, ms);
        ::sendto(fd_, out.data(), out.size(), 0, reinterpret_cast<sockaddr*>(&peer), len);
    }
}

}  // namespace testsupport
