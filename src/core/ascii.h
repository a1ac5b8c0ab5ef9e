#pragma once
// ASCII case handling for protocol texts (header names, media types, hosts).

#include <string>
#include <string_view>

namespace core {

bool EqualsIgnoreCase(std::string_view a, std::string_view b);
std::string ToLower(std::string_view s);

}  // namespace core
