#pragma once
// A connected TCP socket owned by one object, and byte transfers bounded by a
// deadline. Used for the direct dial and for the SOCKS5 exchange, before the
// socket is handed to the SSH library.

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

#include "core/error.h"

namespace batch::engine {

using Clock = std::chrono::steady_clock;
using Deadline = Clock::time_point;

// Milliseconds left until `deadline`, never negative, capped for poll().
int MillisecondsLeft(Deadline deadline);

class Socket {
 public:
  Socket() = default;
  explicit Socket(int fd) : fd_(fd) {}
  ~Socket() { reset(); }
  Socket(Socket&& other) noexcept : fd_(other.release()) {}
  Socket& operator=(Socket&& other) noexcept;
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;

  int fd() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  // Gives up ownership without closing.
  int release();
  void reset();

 private:
  int fd_ = -1;
};

// Both expect a non-blocking socket and fail with "i/o timeout" at the deadline.
core::Status WriteAll(const Socket& socket, std::string_view bytes, Deadline deadline);
core::Result<std::string> ReadExact(const Socket& socket, std::size_t count, Deadline deadline);

core::Status SetNonBlocking(const Socket& socket);

}  // namespace batch::engine
