/*
 * Serves the input bytes from pos_ onward, with each read stopping short at the next cut offset.
 * Every Write call is kept as its own entry in writes_.
 */
#include "support/rdp_memory_stream.h"

#include <algorithm>

namespace testing_support {

RdpMemoryStream::RdpMemoryStream(std::vector<uint8_t> input, std::vector<size_t> cuts)
    : input_(std::move(input)), cuts_(std::move(cuts)) {}

core::Result<size_t> RdpMemoryStream::Read(std::span<uint8_t> out) {
  // Once the input is used up, and at once for empty input, reads report ErrEndOfStream.
  if (pos_ == input_.size()) return core::Fail(rdp::wire::ErrEndOfStream);
  size_t n = std::min(out.size(), input_.size() - pos_);
  for (size_t cut : cuts_) {
    // Only cuts ahead of pos_ limit the read. Example: 10 input bytes with cuts {4}: a read asking
    // for 8 returns 4, and the next returns up to 6.
    if (cut > pos_) n = std::min(n, cut - pos_);
  }
  std::copy_n(input_.begin() + static_cast<std::ptrdiff_t>(pos_), n, out.begin());
  pos_ += n;
  return n;
}

core::Status RdpMemoryStream::Write(std::span<const uint8_t> data) {
  writes_.emplace_back(data.begin(), data.end());
  return core::Ok();
}

}  // namespace testing_support
