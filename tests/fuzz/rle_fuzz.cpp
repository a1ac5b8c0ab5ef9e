// The bitmap decoder reads whatever a server sends. Any stream must decode or fail
// without touching memory outside its input and output: the output sits inside a larger
// block whose tail is checked, and the input is exactly the fuzzer's bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "decoder/rle.h"

namespace {

constexpr size_t kGuard = 64;
constexpr uint8_t kGuardByte = 0xEE;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The first two bytes choose the bitmap's size (up to 64 × 64), the rest is the stream.
  if (size < 2) return 0;
  uint32_t width = data[0] % 65;
  uint32_t height = data[1] % 65;
  const uint8_t* stream = data + 2;
  uint32_t length = static_cast<uint32_t>(size - 2);
  uint32_t outputSize = width * height * 2;

  std::vector<uint8_t> memory(outputSize + kGuard, kGuardByte);
  RleDecompress(stream, length, memory.data(), outputSize, width * 2);
  for (size_t i = outputSize; i < memory.size(); i++) {
    if (memory[i] != kGuardByte) abort();
  }

  // And with the output exactly sized, so AddressSanitizer sees a write past it.
  std::vector<uint8_t> exact(outputSize);
  RleDecompress(stream, length, exact.data(), outputSize, width * 2);
  return 0;
}
