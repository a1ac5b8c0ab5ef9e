#pragma once
// "host:port" as the bridge passes it on: a name, an IPv4 address or a bracketed
// IPv6 address, then the port. No default port is added.

#include <string>
#include <string_view>

#include "core/error.h"

namespace rdp::net {

struct HostPort {
  std::string host;  // without brackets
  std::string port;
};

core::Result<HostPort> SplitHostPort(std::string_view address);

// True when `host` is an IPv4 or IPv6 address rather than a name.
bool IsIPAddress(const std::string& host);

}  // namespace rdp::net
