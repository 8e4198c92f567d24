/*
 * Converts between dotted-quad text and a host-order integer whose top byte is the first octet.
 */
#include "engine/net/ipv4_address.h"

#include <arpa/inet.h>

namespace engine {

std::optional<Ipv4Address> Ipv4Address::parse(std::string_view text) {
    // inet_pton needs a terminated string, which a string_view does not promise.
    std::string copy(text);
    in_addr addr{};
    if (inet_pton(AF_INET, copy.c_str(), &addr) != 1) return std::nullopt;
    return Ipv4Address{ntohl(addr.s_addr)};
}

std::string Ipv4Address::toString() const {
    return std::to_string((value >> 24) & 0xFF) + "." + std::to_string((value >> 16) & 0xFF) + "." +
           std::to_string((value >> 8) & 0xFF) + "." + std::to_string(value & 0xFF);
}

}  // namespace engine
