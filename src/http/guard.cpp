#include "http/guard.h"

#include <string>

#include <fmt/format.h>

#include "core/ascii.h"

namespace http {

bool HostAllowed(std::string_view host, int64_t port) {
  std::string h = core::ToLower(host);
  return h == fmt::format("127.0.0.1:{}", port) || h == fmt::format("localhost:{}", port);
}

bool OriginAllowed(std::string_view origin, int64_t port) {
  if (origin.empty()) return true;
  std::string o = core::ToLower(origin);
  return o == fmt::format("http://127.0.0.1:{}", port) || o == fmt::format("http://localhost:{}", port);
}

}  // namespace http
