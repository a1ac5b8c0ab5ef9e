#pragma once

#include <string>
#include <string_view>

namespace http {

// The clean form of a request path: one leading slash, no repeated slashes, no
// "." or ".." segments; a trailing slash is kept.
std::string CleanPath(std::string_view path);
// Percent-encodes what may not stand in a URL path, for a redirect's Location.
std::string EscapePath(std::string_view path);

}  // namespace http
