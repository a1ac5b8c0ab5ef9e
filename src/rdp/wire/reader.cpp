/*
 * Each read first asks need whether enough bytes remain, and only then reads and advances pos_, so
 * a failed read leaves the position where it was.
 */
#include "rdp/wire/reader.h"

namespace rdp::wire {

const core::Error ErrShortRead = core::Error::Sentinel("short read");

Status Reader::need(size_t n) const {
  if (n > Remaining()) return core::Fail(ErrShortRead);
  return core::Ok();
}

Result<uint8_t> Reader::u8() {
  TRY_VOID(need(1));
  return data_[pos_++];
}

Result<uint16_t> Reader::u16le() {
  TRY_VOID(need(2));
  // The low byte comes first: the bytes 0x34 0x12 give 0x1234.
  uint16_t v = static_cast<uint16_t>(data_[pos_] | (data_[pos_ + 1] << 8));
  pos_ += 2;
  return v;
}

Result<uint16_t> Reader::u16be() {
  TRY_VOID(need(2));
  uint16_t v = static_cast<uint16_t>((data_[pos_] << 8) | data_[pos_ + 1]);
  pos_ += 2;
  return v;
}

Result<uint32_t> Reader::u32le() {
  TRY_VOID(need(4));
  uint32_t v = 0;
  // Going from the last byte to the first builds the little-endian value; u32be below goes the
  // other way.
  for (int i = 3; i >= 0; --i) v = (v << 8) | data_[pos_ + i];
  pos_ += 4;
  return v;
}

Result<uint32_t> Reader::u32be() {
  TRY_VOID(need(4));
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v = (v << 8) | data_[pos_ + i];
  pos_ += 4;
  return v;
}

Result<std::span<const uint8_t>> Reader::Bytes(size_t n) {
  TRY_VOID(need(n));
  auto out = data_.subspan(pos_, n);
  pos_ += n;
  return out;
}

Status Reader::Skip(size_t n) {
  TRY_VOID(need(n));
  pos_ += n;
  return core::Ok();
}

Result<uint8_t> Reader::Peek() const {
  TRY_VOID(need(1));
  return data_[pos_];
}

// The sub-reader views the same bytes and starts at its own position 0.
Result<Reader> Reader::Sub(size_t n) {
  auto bytes = TRY(Bytes(n));
  return Reader(bytes);
}

}  // namespace rdp::wire
