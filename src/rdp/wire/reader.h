#pragma once
// A bounds-checked reader over a byte span. Every read returns a Result; a read
// past the end fails with ErrShortRead and leaves the position unchanged.

#include <cstdint>
#include <span>
#include <string_view>

#include "core/error.h"

namespace rdp::wire {

using core::Result;
using core::Status;

extern const core::Error ErrShortRead;

class Reader {
 public:
  Reader() = default;
  explicit Reader(std::span<const uint8_t> data) : data_(data) {}

  size_t Remaining() const { return data_.size() - pos_; }
  size_t Position() const { return pos_; }
  bool Empty() const { return Remaining() == 0; }

  Result<uint8_t> u8();
  Result<uint16_t> u16le();
  Result<uint16_t> u16be();
  Result<uint32_t> u32le();
  Result<uint32_t> u32be();
  // The next n bytes as a view into the underlying span.
  Result<std::span<const uint8_t>> Bytes(size_t n);
  Status Skip(size_t n);
  // The next byte without consuming it.
  Result<uint8_t> Peek() const;
  // A reader over the next n bytes; this reader moves past them.
  Result<Reader> Sub(size_t n);
  // The bytes not read yet.
  std::span<const uint8_t> Rest() const { return data_.subspan(pos_); }

 private:
  Status need(size_t n) const;
  std::span<const uint8_t> data_;
  size_t pos_ = 0;
};

}  // namespace rdp::wire
