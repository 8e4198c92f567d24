#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// An IPv4 address, kept in host byte order.
struct Ipv4Address {
    std::uint32_t value = 0;

    static constexpr Ipv4Address loopback() { return Ipv4Address{0x7F000001u}; }
    static constexpr Ipv4Address any() { return Ipv4Address{0}; }
    // Dotted-quad text ("127.0.0.1"); anything else gives none.
    static std::optional<Ipv4Address> parse(std::string_view text);

    std::string toString() const;
    friend bool operator==(const Ipv4Address&, const Ipv4Address&) = default;
};

}  // namespace engine
