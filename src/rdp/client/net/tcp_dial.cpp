/*
 * Resolves a host and port, then connects a non-blocking TCP socket, trying each resolved address
 * in turn against one shared deadline. DialTCP fixes the deadline once. connectOne makes and
 * configures a socket per address. finishConnect polls for writability and reads SO_ERROR when the
 * connect is still in progress. If no address connects, the error is the last address's failure
 * text, prefixed with the bracketed host and port.
 */
#include "rdp/client/net/tcp_dial.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include <fmt/format.h>

namespace rdp::net {

namespace {

using Clock = std::chrono::steady_clock;

struct AddrInfoFree {
  void operator()(addrinfo* ai) const { freeaddrinfo(ai); }
};

core::Status setNonBlocking(int fd) {
  int flags = fcntl(fd, F_GETFL, 0);
  if (flags < 0 || fcntl(fd, F_SETFL, flags | O_NONBLOCK) < 0) return core::Fail(std::strerror(errno));
  return core::Ok();
}

void setSocketOptions(int fd) {
  int on = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
#ifdef SO_NOSIGPIPE
  // macOS has no MSG_NOSIGNAL; a write to a closed peer must not raise SIGPIPE.
  ::setsockopt(fd, SOL_SOCKET, SO_NOSIGPIPE, &on, sizeof on);
#endif
}

// Waits for a non-blocking connect to finish before `deadline`; the text of the
// error is that of the failed connect.
core::Status finishConnect(int fd, Clock::time_point deadline) {
  for (;;) {
    // This is recomputed on each pass, so a poll retried after EINTR waits only for what remains
    // of the deadline.
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return core::Fail("i/o timeout");
    pollfd p{fd, POLLOUT, 0};
    int ready = ::poll(&p, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) return core::Fail(std::strerror(errno));
    if (ready == 0) return core::Fail("i/o timeout");
    int err = 0;
    socklen_t len = sizeof err;
    // Writability alone does not mean the connect succeeded; SO_ERROR holds the result, which is 0
    // on success.
    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) < 0) err = errno;
    if (err != 0) return core::Fail(std::strerror(err));
    return core::Ok();
  }
}

core::Result<SocketFd> connectOne(const addrinfo& ai, Clock::time_point deadline) {
  SocketFd fd(::socket(ai.ai_family, ai.ai_socktype, ai.ai_protocol));
  if (!fd.valid()) return core::Fail(std::strerror(errno));
  ::fcntl(fd.get(), F_SETFD, FD_CLOEXEC);
  TRY_VOID(setNonBlocking(fd.get()));
  setSocketOptions(fd.get());
  if (::connect(fd.get(), ai.ai_addr, ai.ai_addrlen) < 0) {
    // A non-blocking connect normally reports EINPROGRESS, and an interrupted connect keeps going,
    // so both cases wait for completion.
    if (errno != EINPROGRESS && errno != EINTR) return core::Fail(std::strerror(errno));
    TRY_VOID(finishConnect(fd.get(), deadline));
  }
  return fd;
}

}  // namespace

core::Result<SocketFd> DialTCP(const HostPort& address, std::chrono::milliseconds timeout) {
  auto deadline = Clock::now() + timeout;
  // An IPv6 literal contains colons and is bracketed: host ::1 with port 3389 gives [::1]:3389.
  std::string where = address.host.find(':') != std::string::npos
                          ? fmt::format("[{}]:{}", address.host, address.port)
                          : fmt::format("{}:{}", address.host, address.port);

  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  // The port must be numeric, so no service-name lookup is done.
  hints.ai_flags = AI_NUMERICSERV;
  addrinfo* found = nullptr;
  if (int rc = ::getaddrinfo(address.host.c_str(), address.port.c_str(), &hints, &found); rc != 0) {
    return core::Fail(fmt::format("dial tcp {}: lookup {}: {}", where, address.host, gai_strerror(rc)));
  }
  std::unique_ptr<addrinfo, AddrInfoFree> list(found);

  // This text survives only when the resolved list has no entries at all.
  std::string lastError = "no address";
  for (const addrinfo* ai = list.get(); ai != nullptr; ai = ai->ai_next) {
    auto fd = connectOne(*ai, deadline);
    if (fd) return std::move(*fd);
    lastError = fd.error().Text();
    // One slow address can use up the deadline; the remaining addresses are then not tried.
    if (Clock::now() >= deadline) break;
  }
  return core::Fail(fmt::format("dial tcp {}: {}", where, lastError));
}

}  // namespace rdp::net
