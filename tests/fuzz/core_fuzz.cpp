// Numbers from requests: any bytes must give a number, never a crash.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/strconv.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  core::StringToInt(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
