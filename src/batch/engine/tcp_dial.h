#pragma once
// Opening a TCP connection with a bound on the whole attempt.

#include <cstdint>
#include <string>

#include "batch/engine/socket.h"
#include "core/error.h"

namespace batch::engine {

// "host:port", with brackets around an IPv6 literal.
std::string JoinHostPort(const std::string& host, int64_t port);

// Resolves `host` and tries its addresses in order until one connects; the
// deadline covers all of them. The socket comes back non-blocking.
core::Result<Socket> DialTcp(const std::string& host, int64_t port, Deadline deadline);

}  // namespace batch::engine
