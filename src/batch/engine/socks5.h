#pragma once
// A SOCKS5 client (RFC 1928): CONNECT through a proxy that asks for no
// authentication. The host application's local proxy is the only peer.

#include <cstdint>
#include <string>
#include <string_view>

#include "batch/engine/socket.h"
#include "core/error.h"

namespace batch::engine {

namespace socks5 {

// The client's greeting: version 5, one method, "no authentication".
std::string Greeting();
// The proxy's choice of method (two bytes).
core::Status CheckMethodReply(std::string_view reply);
// The CONNECT request: an IP literal goes as an address, anything else as a
// domain name for the proxy to resolve.
core::Result<std::string> ConnectRequest(const std::string& host, int64_t port);
// The first four bytes of the reply: version, reply code, reserved, address type.
// Gives how many bytes of bound address and port follow.
core::Result<std::size_t> ParseReplyHead(std::string_view head);

}  // namespace socks5

class Socks5Dialer {
 public:
  // `proxyAddr` is "host:port".
  explicit Socks5Dialer(std::string proxyAddr) : proxyAddr_(std::move(proxyAddr)) {}

  // A connection to host:port through the proxy, ready for the SSH handshake.
  // The deadline covers reaching the proxy and the whole exchange.
  core::Result<Socket> Dial(const std::string& host, int64_t port, Deadline deadline) const;

  const std::string& proxyAddr() const { return proxyAddr_; }

 private:
  core::Status exchange(const Socket& socket, const std::string& host, int64_t port, Deadline deadline) const;

  std::string proxyAddr_;
};

// Splits "host:port" (or "[v6]:port"); the port must be a decimal in 0..65535.
core::Result<std::pair<std::string, int64_t>> SplitHostPort(std::string_view addr);

}  // namespace batch::engine
