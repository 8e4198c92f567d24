/*
 * Wraps one IPv4 datagram socket descriptor, from creation to close, and turns system errors into
 * text. open() has to come first, since the other operations refuse to work while fd_ is -1;
 * time-outs, bind and connect then apply to that descriptor only. send and receive rely on a
 * connected peer, while sendTo and receiveFrom carry the peer with each datagram. Addresses and
 * ports are in host byte order outside and are swapped at the system calls.
 */
#include "engine/net/udp_socket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace engine {

namespace {

// Call it straight after the failing system call, before anything else can overwrite errno. An
// expired SO_RCVTIMEO or SO_SNDTIMEO shows up as EAGAIN, hence the "timed out" wording.
std::string describe(const char* what) {
    const int code = errno;
    if (code == EAGAIN || code == EWOULDBLOCK)
        return std::string(what) + ": timed out (" + std::strerror(code) + ")";
    return std::string(what) + ": " + std::strerror(code);
}

sockaddr_in toSockaddr(Ipv4Address address, std::uint16_t port) {
    sockaddr_in sin{};
    sin.sin_family = AF_INET;
    sin.sin_port = htons(port);
    sin.sin_addr.s_addr = htonl(address.value);
    return sin;
}

// 2500 becomes 2 s and 500000 us. Zero or a negative number leaves both fields 0, which the socket
// options take as no time-out.
timeval toTimeval(int milliseconds) {
    timeval tv{};
    if (milliseconds > 0) {
        tv.tv_sec = milliseconds / 1000;
        tv.tv_usec = (milliseconds % 1000) * 1000;
    }
    return tv;
}

}  // namespace

UdpSocket::~UdpSocket() {
    close();
}

// The source gives up the descriptor, so its destructor does not close the one now owned here.
UdpSocket::UdpSocket(UdpSocket&& other) noexcept : fd_(other.fd_) {
    other.fd_ = -1;
}

UdpSocket& UdpSocket::operator=(UdpSocket&& other) noexcept {
    // Without this test a self-move would close the socket and lose it.
    if (this != &other) {
        close();
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

bool UdpSocket::open(std::string& error) {
    // Reopening drops the old descriptor together with its time-outs, binding and peer, so those
    // must be set again.
    close();
    fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP);
    if (fd_ < 0) {
        error = describe("socket");
        return false;
    }
    return true;
}

void UdpSocket::close() {
    if (fd_ >= 0) {
        ::close(fd_);
        // Makes a second close() harmless; the system may already have handed the same number to
        // another file.
        fd_ = -1;
    }
}

bool UdpSocket::setTimeouts(int sendMilliseconds, int receiveMilliseconds, std::string& error) {
    if (fd_ < 0) {
        error = "setTimeouts: socket is not open";
        return false;
    }
    const timeval snd = toTimeval(sendMilliseconds);
    const timeval rcv = toTimeval(receiveMilliseconds);
    // The two options are set one after the other, so if the second fails the new send time-out
    // stays in force.
    if (::setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &snd, sizeof snd) != 0) {
        error = describe("setsockopt(SO_SNDTIMEO)");
        return false;
    }
    if (::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &rcv, sizeof rcv) != 0) {
        error = describe("setsockopt(SO_RCVTIMEO)");
        return false;
    }
    return true;
}

// Port 0 lets the system pick a free port, which localPort() then reports.
bool UdpSocket::bind(Ipv4Address address, std::uint16_t port, std::string& error) {
    if (fd_ < 0) {
        error = "bind: socket is not open";
        return false;
    }
    const sockaddr_in sin = toSockaddr(address, port);
    if (::bind(fd_, reinterpret_cast<const sockaddr*>(&sin), sizeof sin) != 0) {
        error = describe("bind");
        return false;
    }
    return true;
}

// Sends nothing for UDP: it fixes the default destination and limits what is received to datagrams
// from that peer.
bool UdpSocket::connect(Ipv4Address address, std::uint16_t port, std::string& error) {
    if (fd_ < 0) {
        error = "connect: socket is not open";
        return false;
    }
    const sockaddr_in sin = toSockaddr(address, port);
    if (::connect(fd_, reinterpret_cast<const sockaddr*>(&sin), sizeof sin) != 0) {
        error = describe("connect");
        return false;
    }
    return true;
}

std::uint16_t UdpSocket::localPort() const {
    if (fd_ < 0) return 0;
    sockaddr_in sin{};
    socklen_t len = sizeof sin;
    if (::getsockname(fd_, reinterpret_cast<sockaddr*>(&sin), &len) != 0) return 0;
    return ntohs(sin.sin_port);
}

std::optional<std::size_t> UdpSocket::send(std::span<const std::uint8_t> data, std::string& error) {
    if (fd_ < 0) {
        error = "send: socket is not open";
        return std::nullopt;
    }
    const ssize_t n = ::send(fd_, data.data(), data.size(), MSG_NOSIGNAL);
    if (n < 0) {
        error = describe("send");
        return std::nullopt;
    }
    return static_cast<std::size_t>(n);
}

std::optional<std::size_t> UdpSocket::receive(std::span<std::uint8_t> buffer, std::string& error) {
    if (fd_ < 0) {
        error = "receive: socket is not open";
        return std::nullopt;
    }
    ssize_t n;
    do {
        // A signal can interrupt the wait, so it is retried; each retry starts the time-out
        // afresh. A datagram longer than buffer is cut to fit and its rest is lost.
        n = ::recv(fd_, buffer.data(), buffer.size(), 0);
    } while (n < 0 && errno == EINTR);
    if (n < 0) {
        error = describe("receive");
        return std::nullopt;
    }
    // Zero is a valid result, an empty datagram, and does not mean the peer has closed.
    return static_cast<std::size_t>(n);
}

std::optional<std::size_t> UdpSocket::sendTo(std::span<const std::uint8_t> data, const Peer& peer,
                                             std::string& error) {
    if (fd_ < 0) {
        error = "sendTo: socket is not open";
        return std::nullopt;
    }
    const sockaddr_in sin = toSockaddr(peer.address, peer.port);
    const ssize_t n = ::sendto(fd_, data.data(), data.size(), MSG_NOSIGNAL,
                               reinterpret_cast<const sockaddr*>(&sin), sizeof sin);
    if (n < 0) {
        error = describe("sendto");
        return std::nullopt;
    }
    return static_cast<std::size_t>(n);
}

std::optional<std::size_t> UdpSocket::receiveFrom(std::span<std::uint8_t> buffer, Peer& peer,
                                                  std::string& error) {
    if (fd_ < 0) {
        error = "receiveFrom: socket is not open";
        return std::nullopt;
    }
    sockaddr_in sin{};
    socklen_t len = sizeof sin;
    ssize_t n;
    do {
        n = ::recvfrom(fd_, buffer.data(), buffer.size(), 0, reinterpret_cast<sockaddr*>(&sin),
                       &len);
    } while (n < 0 && errno == EINTR);
    if (n < 0) {
        error = describe("recvfrom");
        return std::nullopt;
    }
    // peer is written only on success, so a failed call leaves the caller's value as it was.
    peer.address = Ipv4Address{ntohl(sin.sin_addr.s_addr)};
    peer.port = ntohs(sin.sin_port);
    return static_cast<std::size_t>(n);
}

}  // namespace engine
