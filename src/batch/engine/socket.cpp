#include "batch/engine/socket.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

#include <fmt/format.h>

namespace batch::engine {
namespace {

#ifdef MSG_NOSIGNAL
constexpr int kSendFlags = MSG_NOSIGNAL;
#else
constexpr int kSendFlags = 0;  // macOS: SO_NOSIGPIPE is set when the socket is made
#endif

// Waits until the socket is ready for `events` or the deadline passes.
core::Status waitReady(const Socket& socket, short events, Deadline deadline) {
  for (;;) {
    int left = MillisecondsLeft(deadline);
    if (left == 0) return core::Fail("i/o timeout");
    pollfd p{socket.fd(), events, 0};
    int n = ::poll(&p, 1, left);
    if (n > 0) return core::Ok();
    if (n < 0 && errno != EINTR) return core::Fail(fmt::format("poll: {}", std::strerror(errno)));
  }
}

}  // namespace

int MillisecondsLeft(Deadline deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  if (left <= 0) return 0;
  return static_cast<int>(std::min<long long>(left, INT_MAX));
}

Socket& Socket::operator=(Socket&& other) noexcept {
  if (this != &other) {
    reset();
    fd_ = other.release();
  }
  return *this;
}

int Socket::release() {
  int fd = fd_;
  fd_ = -1;
  return fd;
}

void Socket::reset() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

core::Status SetNonBlocking(const Socket& socket) {
  int flags = ::fcntl(socket.fd(), F_GETFL, 0);
  if (flags < 0 || ::fcntl(socket.fd(), F_SETFL, flags | O_NONBLOCK) < 0) {
    return core::Fail(fmt::format("fcntl: {}", std::strerror(errno)));
  }
  return core::Ok();
}

core::Status WriteAll(const Socket& socket, std::string_view bytes, Deadline deadline) {
  while (!bytes.empty()) {
    ssize_t n = ::send(socket.fd(), bytes.data(), bytes.size(), kSendFlags);
    if (n > 0) {
      bytes.remove_prefix(static_cast<size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      TRY_VOID(waitReady(socket, POLLOUT, deadline));
      continue;
    }
    return core::Fail(fmt::format("write: {}", std::strerror(errno)));
  }
  return core::Ok();
}

core::Result<std::string> ReadExact(const Socket& socket, std::size_t count, Deadline deadline) {
  std::string out(count, '\0');
  std::size_t got = 0;
  while (got < count) {
    ssize_t n = ::recv(socket.fd(), out.data() + got, count - got, 0);
    if (n > 0) {
      got += static_cast<size_t>(n);
      continue;
    }
    if (n == 0) return core::Fail("EOF");
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      TRY_VOID(waitReady(socket, POLLIN, deadline));
      continue;
    }
    return core::Fail(fmt::format("read: {}", std::strerror(errno)));
  }
  return out;
}

}  // namespace batch::engine
