#pragma once
// The service has no login, so requests from other web pages must not reach it:
// the Host must name the loopback address with the served port (against DNS
// rebinding), and API actions refuse an Origin of another site (against
// cross-site form posts). The host application is not a browser and sends no Origin.

#include <cstdint>
#include <string_view>

namespace http {

bool HostAllowed(std::string_view host, int64_t port);
// True when there is no Origin, or it names this service.
bool OriginAllowed(std::string_view origin, int64_t port);

}  // namespace http
