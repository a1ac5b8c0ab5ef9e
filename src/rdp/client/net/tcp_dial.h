#pragma once
// Opens a TCP connection within a time limit.

#include <chrono>

#include "core/error.h"
#include "rdp/client/net/address.h"
#include "rdp/client/net/socket_fd.h"

namespace rdp::net {

// A connected socket in non-blocking mode with TCP_NODELAY (input events are
// small and should not wait for more to send). Each address the host resolves
// to is tried in turn until `timeout` has passed.
core::Result<SocketFd> DialTCP(const HostPort& address, std::chrono::milliseconds timeout);

}  // namespace rdp::net
