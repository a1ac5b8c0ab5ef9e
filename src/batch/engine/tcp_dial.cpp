/*
 * Opens a TCP connection under one deadline. DialTcp checks the port, resolves the host, then
 * passes each address in turn to connectOne. connectOne opens a non-blocking socket through
 * openSocket, starts the connect and polls until the socket is writable or no time is left. The
 * first address that connects is returned; otherwise the error of the last address tried is
 * reported, prefixed with the target.
 */
#include "batch/engine/tcp_dial.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include <fmt/format.h>

namespace batch::engine {
namespace {

struct AddrInfoFree {
  void operator()(addrinfo* list) const { ::freeaddrinfo(list); }
};

// Each socket is closed on exec and made non-blocking, so connect returns at once and the waiting
// is left to poll. Where SO_NOSIGPIPE exists, a write to a peer that has gone returns an error
// instead of raising SIGPIPE.
core::Result<Socket> openSocket(const addrinfo& ai) {
  Socket socket(::socket(ai.ai_family, ai.ai_socktype, ai.ai_protocol));
  if (!socket.valid()) return core::Fail(fmt::format("socket: {}", std::strerror(errno)));
#ifdef SO_NOSIGPIPE
  int on = 1;
  ::setsockopt(socket.fd(), SOL_SOCKET, SO_NOSIGPIPE, &on, sizeof on);
#endif
  ::fcntl(socket.fd(), F_SETFD, FD_CLOEXEC);
  TRY_VOID(SetNonBlocking(socket));
  return socket;
}

// One address: a non-blocking connect, then wait for it to finish.
core::Result<Socket> connectOne(const addrinfo& ai, Deadline deadline) {
  Socket socket = TRY(openSocket(ai));
  if (::connect(socket.fd(), ai.ai_addr, ai.ai_addrlen) == 0) return socket;
  // EINPROGRESS is the usual answer of a non-blocking connect, and an interrupted connect goes on
  // in the background, so both are waited for.
  if (errno != EINPROGRESS && errno != EINTR) return core::Fail(std::strerror(errno));
  for (;;) {
    int left = MillisecondsLeft(deadline);
    if (left == 0) return core::Fail("i/o timeout");
    pollfd p{socket.fd(), POLLOUT, 0};
    int n = ::poll(&p, 1, left);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return core::Fail(std::strerror(errno));
    if (n > 0) break;
  }
  // Writability only says the attempt has ended; SO_ERROR tells whether it succeeded.
  int soError = 0;
  socklen_t len = sizeof soError;
  if (::getsockopt(socket.fd(), SOL_SOCKET, SO_ERROR, &soError, &len) != 0) return core::Fail(std::strerror(errno));
  if (soError != 0) return core::Fail(std::strerror(soError));
  return socket;
}

}  // namespace

std::string JoinHostPort(const std::string& host, int64_t port) {
  if (host.find(':') != std::string::npos) return fmt::format("[{}]:{}", host, port);
  return fmt::format("{}:{}", host, port);
}

core::Result<Socket> DialTcp(const std::string& host, int64_t port, Deadline deadline) {
  std::string target = JoinHostPort(host, port);
  if (port < 0 || port > 65535) return core::Fail(fmt::format("tcp connect {}: invalid port", target));
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_NUMERICSERV;
  addrinfo* found = nullptr;
  std::string service = std::to_string(port);
  int rc = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &found);
  if (rc != 0) return core::Fail(fmt::format("tcp connect {}: lookup {}: {}", target, host, ::gai_strerror(rc)));
  std::unique_ptr<addrinfo, AddrInfoFree> list(found);
  std::string lastError = "no address";
  for (addrinfo* ai = list.get(); ai != nullptr; ai = ai->ai_next) {
    auto socket = connectOne(*ai, deadline);
    if (socket) return std::move(*socket);
    lastError = socket.error().Text();
    // Once the deadline has passed, the remaining addresses are not tried.
    if (MillisecondsLeft(deadline) == 0) break;
  }
  return core::Fail(fmt::format("tcp connect {}: {}", target, lastError));
}

}  // namespace batch::engine
