/*
 * Converts std::time to a signed 64-bit count of seconds.
 */
#include "core/clock.h"

#include <ctime>

namespace core {

int64_t Time() { return static_cast<int64_t>(std::time(nullptr)); }

}  // namespace core
