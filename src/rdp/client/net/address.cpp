/*
 * Splits "host:port" strings and tells IP literals from host names with inet_pton.
 */
#include "rdp/client/net/address.h"

#include <arpa/inet.h>

#include <fmt/format.h>

namespace rdp::net {

core::Result<HostPort> SplitHostPort(std::string_view address) {
  // The last colon separates the port. "[::1]:3389" gives host "::1" and port "3389", while
  // "::1:3389" fails because its host part holds colons without brackets.
  size_t colon = address.rfind(':');
  if (colon == std::string_view::npos) return core::Fail(fmt::format("address {}: missing port in address", address));
  std::string_view host = address.substr(0, colon);
  std::string_view port = address.substr(colon + 1);
  if (host.starts_with('[')) {
    if (!host.ends_with(']')) return core::Fail(fmt::format("address {}: missing ']' in address", address));
    host = host.substr(1, host.size() - 2);
  } else if (host.find(':') != std::string_view::npos) {
    return core::Fail(fmt::format("address {}: too many colons in address", address));
  }
  if (port.empty()) return core::Fail(fmt::format("address {}: missing port in address", address));
  return HostPort{std::string(host), std::string(port)};
}

bool IsIPAddress(const std::string& host) {
  // The buffer is sized for an IPv6 address, so it holds the result for either family.
  unsigned char buf[sizeof(struct in6_addr)];
  return inet_pton(AF_INET, host.c_str(), buf) == 1 || inet_pton(AF_INET6, host.c_str(), buf) == 1;
}

}  // namespace rdp::net
