#pragma once

#include <cstdint>

namespace core {

// Unix time in whole seconds.
int64_t Time();

}  // namespace core
