/*
 * Turns a host name into a list of distinct IPv4 addresses through getaddrinfo, blocking until the
 * system resolver answers. A failure is told by an empty list plus a text in error, which is
 * cleared on entry.
 */
#include "engine/net/host_resolver.h"

#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace engine {

std::vector<Ipv4Address> HostResolver::resolveIPv4(std::string_view host, std::string& error) {
    error.clear();
    std::vector<Ipv4Address> out;
    if (host.empty()) {
        error = "No host name given";
        return out;
    }
    std::string name(host);
    addrinfo hints{};
    hints.ai_family = AF_INET;
    // Naming one socket type keeps the resolver from listing each address once per type.
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* result = nullptr;
    const int rc = getaddrinfo(name.c_str(), nullptr, &hints, &result);
    if (rc != 0) {
        error = "Could not resolve host '" + name + "': " + gai_strerror(rc);
        return out;
    }
    for (addrinfo* p = result; p; p = p->ai_next) {
        if (p->ai_family != AF_INET || !p->ai_addr) continue;
        const auto* sin = reinterpret_cast<const sockaddr_in*>(p->ai_addr);
        Ipv4Address address{ntohl(sin->sin_addr.s_addr)};
        bool seen = false;
        // A linear search drops repeats while keeping the resolver's order.
        for (const auto& a : out) seen = seen || a == address;
        if (!seen) out.push_back(address);
    }
    freeaddrinfo(result);
    if (out.empty()) error = "Host '" + name + "' has no IPv4 address";
    return out;
}

}  // namespace engine
