// TPKT framing and X.224 Data TPDUs from a server: any byte stream, delivered in
// any pieces, must give packets or errors, never a crash or an endless wait.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

#include "rdp/tpkt/tpkt.h"
#include "rdp/x224/x224.h"

namespace {

// Hands out the input in reads of at most `piece` bytes.
class PieceStream : public rdp::wire::Stream {
 public:
  PieceStream(std::span<const uint8_t> input, size_t piece) : input_(input), piece_(piece) {}
  core::Result<size_t> Read(std::span<uint8_t> out) override {
    if (input_.empty()) return core::Fail(rdp::wire::ErrEndOfStream);
    size_t n = std::min({out.size(), input_.size(), piece_});
    std::copy_n(input_.begin(), n, out.begin());
    input_ = input_.subspan(n);
    return n;
  }
  core::Status Write(std::span<const uint8_t>) override { return core::Ok(); }

 private:
  std::span<const uint8_t> input_;
  size_t piece_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::span<const uint8_t> input(data, size);
  size_t piece = input[0] % 16 + 1;
  PieceStream stream(input.subspan(1), piece);
  rdp::tpkt::Protocol tpkt(stream);
  rdp::x224::Protocol x224(tpkt);
  while (auto r = x224.Receive()) {
    volatile size_t sink = r->Remaining();
    (void)sink;
  }
  return 0;
}
