#pragma once
// An in-memory stream for framing tests: reads hand out the input in pieces
// that end at the given cut positions (and never cross one), so a PDU can be
// made to arrive split anywhere; writes are recorded one call at a time.

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

#include "rdp/wire/stream.h"

namespace testing_support {

class MemoryStream : public rdp::wire::Stream {
 public:
  explicit MemoryStream(std::vector<uint8_t> input, std::vector<size_t> cuts = {})
      : input_(std::move(input)), cuts_(std::move(cuts)) {
    std::sort(cuts_.begin(), cuts_.end());
  }

  core::Result<size_t> Read(std::span<uint8_t> out) override {
    if (pos_ == input_.size()) return core::Fail(rdp::wire::ErrEndOfStream);
    auto next = std::upper_bound(cuts_.begin(), cuts_.end(), pos_);
    size_t end = next == cuts_.end() ? input_.size() : std::min(*next, input_.size());
    size_t n = std::min(out.size(), end - pos_);
    std::copy_n(input_.begin() + static_cast<std::ptrdiff_t>(pos_), n, out.begin());
    pos_ += n;
    ++reads_;
    return n;
  }

  core::Status Write(std::span<const uint8_t> data) override {
    writes_.emplace_back(data.begin(), data.end());
    return core::Ok();
  }

  std::vector<uint8_t> Unread() const {
    return {input_.begin() + static_cast<std::ptrdiff_t>(pos_), input_.end()};
  }
  const std::vector<std::vector<uint8_t>>& Writes() const { return writes_; }
  size_t Reads() const { return reads_; }

 private:
  std::vector<uint8_t> input_;
  std::vector<size_t> cuts_;
  size_t pos_ = 0;
  size_t reads_ = 0;
  std::vector<std::vector<uint8_t>> writes_;
};

}  // namespace testing_support
