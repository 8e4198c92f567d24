#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "engine/net/ipv4_address.h"

namespace engine {

// A blocking IPv4 UDP socket with optional send and receive time-outs. Every operation
// answers false (or none) on failure and puts a description of it in error; nothing throws.
class UdpSocket {
  public:
    UdpSocket() = default;
    ~UdpSocket();
    UdpSocket(UdpSocket&& other) noexcept;
    UdpSocket& operator=(UdpSocket&& other) noexcept;
    UdpSocket(const UdpSocket&) = delete;
    UdpSocket& operator=(const UdpSocket&) = delete;

    bool open(std::string& error);
    bool isOpen() const { return fd_ >= 0; }
    void close();

    // Time-outs in milliseconds; 0 means wait without limit.
    bool setTimeouts(int sendMilliseconds, int receiveMilliseconds, std::string& error);
    bool bind(Ipv4Address address, std::uint16_t port, std::string& error);
    bool connect(Ipv4Address address, std::uint16_t port, std::string& error);
    // The port the socket is bound to (0 when unknown).
    std::uint16_t localPort() const;

    // On a connected socket.
    std::optional<std::size_t> send(std::span<const std::uint8_t> data, std::string& error);
    std::optional<std::size_t> receive(std::span<std::uint8_t> buffer, std::string& error);

    struct Peer {
        Ipv4Address address;
        std::uint16_t port = 0;
    };
    std::optional<std::size_t> sendTo(std::span<const std::uint8_t> data, const Peer& peer,
                                      std::string& error);
    std::optional<std::size_t> receiveFrom(std::span<std::uint8_t> buffer, Peer& peer,
                                           std::string& error);

  private:
    int fd_ = -1;
};

}  // namespace engine
