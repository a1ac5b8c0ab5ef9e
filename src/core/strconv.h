#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace core {

// A signed decimal with an optional sign; anything else gives 0, and numbers
// beyond 64 bits give the nearest limit.
int64_t StringToInt(std::string_view text);
std::string IntToString(int64_t value);

}  // namespace core
