// Slow-path PDUs rewritten in place into fast-path bitmap updates: any bytes
// must give an update inside the buffer, or none, never a write outside it.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "rdp/client/slow_path_bitmap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::vector<uint8_t> pdu(data + 1, data + size);
  // The first byte says where the share control header starts, as MCS would.
  size_t start = data[0] % (pdu.size() + 1);
  std::span<uint8_t> buffer(pdu);
  rdp::wire::Reader r(std::span<const uint8_t>(buffer).subspan(start));
  if (auto update = rdp::SlowPathBitmapAsFastPath(buffer, r)) {
    volatile uint8_t first = (*update)[0];
    (void)first;
  }
  return 0;
}
