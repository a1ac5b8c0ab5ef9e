#include "batch/engine/socks5.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <array>

#include <fmt/format.h>

#include "batch/engine/tcp_dial.h"

namespace batch::engine {
namespace socks5 {
namespace {

constexpr char kVersion = 0x05;
constexpr char kNoAuth = 0x00;
constexpr char kCommandConnect = 0x01;
constexpr unsigned char kAtypIPv4 = 0x01;
constexpr unsigned char kAtypDomain = 0x03;
constexpr unsigned char kAtypIPv6 = 0x04;

// RFC 1928 section 6.
std::string replyText(unsigned code) {
  static constexpr std::array<const char*, 9> texts = {
      "succeeded",
      "general SOCKS server failure",
      "connection not allowed by ruleset",
      "network unreachable",
      "host unreachable",
      "connection refused",
      "TTL expired",
      "command not supported",
      "address type not supported",
  };
  if (code < texts.size()) return texts[code];
  return fmt::format("unknown reply code {}", code);
}

void appendPort(std::string& out, int64_t port) {
  out += static_cast<char>((port >> 8) & 0xff);
  out += static_cast<char>(port & 0xff);
}

}  // namespace

std::string Greeting() { return std::string{kVersion, 0x01, kNoAuth}; }

core::Status CheckMethodReply(std::string_view reply) {
  if (reply.size() != 2) return core::Fail("short method reply");
  if (reply[0] != kVersion) {
    return core::Fail(fmt::format("unexpected protocol version {}", static_cast<unsigned char>(reply[0])));
  }
  if (reply[1] != kNoAuth) {
    return core::Fail(fmt::format("proxy did not accept \"no authentication\" (method {})",
                                  static_cast<unsigned char>(reply[1])));
  }
  return core::Ok();
}

core::Result<std::string> ConnectRequest(const std::string& host, int64_t port) {
  if (port < 0 || port > 65535) return core::Fail(fmt::format("invalid port {}", port));
  std::string out{kVersion, kCommandConnect, 0x00};
  in_addr v4{};
  in6_addr v6{};
  if (::inet_pton(AF_INET, host.c_str(), &v4) == 1) {
    out += static_cast<char>(kAtypIPv4);
    out.append(reinterpret_cast<const char*>(&v4), sizeof v4);
  } else if (::inet_pton(AF_INET6, host.c_str(), &v6) == 1) {
    out += static_cast<char>(kAtypIPv6);
    out.append(reinterpret_cast<const char*>(&v6), sizeof v6);
  } else {
    if (host.empty() || host.size() > 255) return core::Fail(fmt::format("host name length {} out of range", host.size()));
    out += static_cast<char>(kAtypDomain);
    out += static_cast<char>(host.size());
    out += host;
  }
  appendPort(out, port);
  return out;
}

core::Result<std::size_t> ParseReplyHead(std::string_view head) {
  if (head.size() != 4) return core::Fail("short reply");
  if (head[0] != kVersion) {
    return core::Fail(fmt::format("unexpected protocol version {}", static_cast<unsigned char>(head[0])));
  }
  auto code = static_cast<unsigned char>(head[1]);
  if (code != 0) return core::Fail(fmt::format("connect failed: {}", replyText(code)));
  switch (static_cast<unsigned char>(head[3])) {
    case kAtypIPv4:
      return std::size_t{4 + 2};
    case kAtypIPv6:
      return std::size_t{16 + 2};
    case kAtypDomain:
      return std::size_t{0};  // the length byte comes first; see Dial
    default:
      return core::Fail(fmt::format("unknown address type {}", static_cast<unsigned char>(head[3])));
  }
}

}  // namespace socks5

core::Result<std::pair<std::string, int64_t>> SplitHostPort(std::string_view addr) {
  auto colon = addr.rfind(':');
  if (colon == std::string_view::npos) return core::Fail(fmt::format("address {}: missing port", addr));
  std::string_view host = addr.substr(0, colon);
  std::string_view port = addr.substr(colon + 1);
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  if (port.empty() || port.size() > 5) return core::Fail(fmt::format("address {}: invalid port", addr));
  int64_t value = 0;
  for (char c : port) {
    if (c < '0' || c > '9') return core::Fail(fmt::format("address {}: invalid port", addr));
    value = value * 10 + (c - '0');
  }
  if (value > 65535) return core::Fail(fmt::format("address {}: invalid port", addr));
  return std::pair<std::string, int64_t>{std::string(host), value};
}

core::Result<Socket> Socks5Dialer::Dial(const std::string& host, int64_t port, Deadline deadline) const {
  auto [proxyHost, proxyPort] = TRY_WRAP(SplitHostPort(proxyAddr_), "socks5");
  Socket socket = TRY_WRAP(DialTcp(proxyHost, proxyPort, deadline), fmt::format("socks5 proxy {}", proxyAddr_));
  auto done = exchange(socket, host, port, deadline);
  if (!done) {
    return core::Fail(core::Error::Wrap(fmt::format("socks5 proxy {} to {}", proxyAddr_, JoinHostPort(host, port)), done.error()));
  }
  return socket;
}

core::Status Socks5Dialer::exchange(const Socket& socket, const std::string& host, int64_t port, Deadline deadline) const {
  auto read = [&](std::size_t n) -> core::Result<std::string> {
    auto bytes = ReadExact(socket, n, deadline);
    if (!bytes && bytes.error().Text() == "EOF") return core::Fail("proxy closed the connection");
    return bytes;
  };
  TRY_VOID(WriteAll(socket, socks5::Greeting(), deadline));
  TRY_VOID(socks5::CheckMethodReply(TRY(read(2))));
  TRY_VOID(WriteAll(socket, TRY(socks5::ConnectRequest(host, port)), deadline));
  std::string head = TRY(read(4));
  std::size_t rest = TRY(socks5::ParseReplyHead(head));
  if (rest == 0) rest = static_cast<unsigned char>(TRY(read(1))[0]) + 2;
  TRY(read(rest));
  return core::Ok();
}

}  // namespace batch::engine
