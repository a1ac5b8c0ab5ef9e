#pragma once
// An in-memory byte stream for the RDP layer tests: reads hand out the given
// input in pieces of chosen sizes (as TCP segments or TLS records would arrive),
// writes are recorded one entry per call.

#include <cstdint>
#include <span>
#include <vector>

#include "rdp/wire/stream.h"

namespace testing_support {

class RdpMemoryStream : public rdp::wire::Stream {
 public:
  // No read returns bytes from both sides of a position in `cuts` (offsets into
  // the input); otherwise a read returns as much as it is asked for.
  explicit RdpMemoryStream(std::vector<uint8_t> input, std::vector<size_t> cuts = {});

  core::Result<size_t> Read(std::span<uint8_t> out) override;
  core::Status Write(std::span<const uint8_t> data) override;

  const std::vector<std::vector<uint8_t>>& Writes() const { return writes_; }
  size_t Unread() const { return input_.size() - pos_; }

 private:
  std::vector<uint8_t> input_;
  std::vector<size_t> cuts_;
  size_t pos_ = 0;
  std::vector<std::vector<uint8_t>> writes_;
};

}  // namespace testing_support
