/*
 * Appends each value to one growing vector, one byte at a time, with the wider writes built on u8.
 * The Patch methods overwrite bytes in place, for lengths that are known only after the rest is
 * written.
 */
#pragma once
// An appending byte writer; endianness is in the method name.

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace rdp::wire {

class Writer {
 public:
  void u8(uint8_t v) { buf_.push_back(v); }
  void u16le(uint16_t v) {
    // Example: 0x1234 appends 0x34 and then 0x12.
    u8(static_cast<uint8_t>(v));
    u8(static_cast<uint8_t>(v >> 8));
  }
  void u16be(uint16_t v) {
    u8(static_cast<uint8_t>(v >> 8));
    u8(static_cast<uint8_t>(v));
  }
  void u32le(uint32_t v) {
    for (int i = 0; i < 4; ++i) u8(static_cast<uint8_t>(v >> (8 * i)));
  }
  void u32be(uint32_t v) {
    for (int i = 3; i >= 0; --i) u8(static_cast<uint8_t>(v >> (8 * i)));
  }
  void Bytes(std::span<const uint8_t> b) { buf_.insert(buf_.end(), b.begin(), b.end()); }
  void Bytes(std::string_view s) { buf_.insert(buf_.end(), s.begin(), s.end()); }
  void Zeros(size_t n) { buf_.insert(buf_.end(), n, 0); }
  // Overwrites a big-endian u16 written earlier (length fields known only at the end).
  void PatchU16be(size_t at, uint16_t v) {
    // at() throws std::out_of_range when the position was never written.
    buf_.at(at) = static_cast<uint8_t>(v >> 8);
    buf_.at(at + 1) = static_cast<uint8_t>(v);
  }
  void PatchU16le(size_t at, uint16_t v) {
    buf_.at(at) = static_cast<uint8_t>(v);
    buf_.at(at + 1) = static_cast<uint8_t>(v >> 8);
  }

  size_t Size() const { return buf_.size(); }
  const std::vector<uint8_t>& Data() const { return buf_; }
  // Moves the buffer out instead of copying it; after this the writer's contents are unspecified.
  std::vector<uint8_t> Take() { return std::move(buf_); }

 private:
  std::vector<uint8_t> buf_;
};

}  // namespace rdp::wire
