#include "http/guard.h"

#include <algorithm>
#include <cctype>
#include <string>

#include <fmt/format.h>

namespace http {
namespace {

std::string lower(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}

}  // namespace

bool HostAllowed(std::string_view host, int64_t port) {
  std::string h = lower(host);
  return h == fmt::format("127.0.0.1:{}", port) || h == fmt::format("localhost:{}", port);
}

bool OriginAllowed(std::string_view origin, int64_t port) {
  if (origin.empty()) return true;
  std::string o = lower(origin);
  return o == fmt::format("http://127.0.0.1:{}", port) || o == fmt::format("http://localhost:{}", port);
}

}  // namespace http
