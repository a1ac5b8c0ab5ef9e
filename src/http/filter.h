#pragma once
// The path filter: paths holding any forbidden sequence are answered 404.

#include <array>
#include <string_view>

namespace http {

extern const std::array<std::string_view, 33> UriFilter;

// False when the (percent-decoded) path contains a forbidden sequence.
bool checkRequestAuth(std::string_view path);

}  // namespace http
