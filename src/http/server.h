#pragma once

#include <cstdint>

#include "core/error.h"

namespace http {

// Limits of one request; larger requests are refused (431 / 413) and the
// connection closed.
inline constexpr uint32_t kHeaderLimit = 64 * 1024;
inline constexpr uint64_t kBodyLimit = 32 * 1024 * 1024;

// Serves HTTP/1.1 on 127.0.0.1:port, one thread per connection, until the
// listener fails. Returns the bind or accept error.
core::Status Serve(int64_t port);

}  // namespace http
