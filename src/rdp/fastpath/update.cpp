/*
 * Reads one fast-path output PDU straight from the stream. checkHeader rejects PDUs meant for the
 * slow path as well as checksummed and encrypted ones. readLength decodes the one- or two-byte
 * length, and the body is then read into the front of the caller's buffer.
 */
#include "rdp/fastpath/update.h"

#include <array>

#include <fmt/format.h>

namespace rdp::fastpath {

const core::Error ErrUnexpectedX224 = core::Error::Sentinel("unexpected x224");

namespace {

core::Result<uint8_t> readByte(wire::Stream& in) {
  std::array<uint8_t, 1> b{};
  TRY_VOID(wire::ReadFull(in, b));
  return b[0];
}

core::Status checkHeader(UpdatePDUAction action, uint8_t flags) {
  if (action == UpdatePDUAction::X224) return core::Fail(ErrUnexpectedX224);
  if (flags & SecureChecksum) return core::Fail("checksum not supported");
  if (flags & Encrypted) return core::Fail("encryption not supported");
  return core::Ok();
}

struct Length {
  size_t total;
  size_t header;  // header byte and length bytes
};

core::Result<Length> readLength(wire::Stream& in) {
  uint8_t length1 = TRY(readByte(in));
  if (!(length1 & 0x80)) return Length{length1, 2};
  uint8_t length2 = TRY(readByte(in));
  // In the two-byte form, bytes 0x81 0x2C give (0x01 << 8) | 0x2C = 300 total, of which 3 are
  // header, leaving a 297-byte body.
  return Length{static_cast<size_t>(((length1 & 0x7F) << 8) | length2), 3};
}

}  // namespace

core::Status UpdatePDU::Deserialize(wire::Stream& in, std::span<uint8_t> buffer) {
  fpOutputHeader = TRY(readByte(in));
  Action = static_cast<UpdatePDUAction>(fpOutputHeader & 0x3);
  // The flags are the top two bits, so a header byte of 0xC0 gives 3, which means checksummed and
  // encrypted.
  Flags = fpOutputHeader >> 6;
  TRY_VOID(checkHeader(Action, Flags));

  Length length = TRY(readLength(in));
  if (length.total > kMaxUpdateLength) return core::Fail("too big packet");
  // A length that does not even cover the header would leave a negative body.
  if (length.total < length.header) {
    return core::Fail(fmt::format("packet length {} shorter than its header", length.total));
  }
  size_t bodySize = length.total - length.header;
  // These checks all come before ReadFull, so a bad length fails without consuming body bytes.
  if (bodySize > buffer.size()) return core::Fail("update buffer too small");

  auto body = buffer.first(bodySize);
  TRY_VOID(wire::ReadFull(in, body));
  Data = body;
  return core::Ok();
}

}  // namespace rdp::fastpath
