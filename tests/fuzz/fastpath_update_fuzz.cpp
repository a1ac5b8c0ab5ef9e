// Fast-path output as it arrives on the stream: the first input byte picks how
// the rest is cut into reads, then PDUs are read until the stream fails.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "rdp/fastpath/protocol.h"

namespace {

class ChunkedStream : public rdp::wire::Stream {
 public:
  ChunkedStream(std::span<const uint8_t> data, size_t chunk) : data_(data), chunk_(chunk) {}

  core::Result<size_t> Read(std::span<uint8_t> out) override {
    if (data_.empty()) return core::Fail(rdp::wire::ErrEndOfStream);
    size_t n = std::min({out.size(), chunk_, data_.size()});
    std::memcpy(out.data(), data_.data(), n);
    data_ = data_.subspan(n);
    return n;
  }
  core::Status Write(std::span<const uint8_t>) override { return core::Ok(); }

 private:
  std::span<const uint8_t> data_;
  size_t chunk_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  ChunkedStream in(std::span<const uint8_t>(data + 1, size - 1), data[0] % 17 + 1);
  rdp::fastpath::Protocol fastPath(in);
  for (;;) {
    auto pdu = fastPath.Receive();
    if (!pdu) break;
    if (pdu->Data.size() > rdp::fastpath::kMaxUpdateLength) __builtin_trap();
  }
  return 0;
}
