#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/net/ipv4_address.h"

namespace engine {

// Blocking host-name resolution (call it off the main thread for real host names).
class HostResolver {
  public:
    // The IPv4 addresses of a host name or dotted-quad text, in the resolver's order. An
    // empty answer comes with a description of the failure in error.
    static std::vector<Ipv4Address> resolveIPv4(std::string_view host, std::string& error);
};

}  // namespace engine
