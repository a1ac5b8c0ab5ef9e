/*
 * Encodes a fast-path input PDU as a header byte packing action, event count and flags, then a
 * one- or two-byte length, then the events. Each field is masked to its bit width before packing.
 */
#include "rdp/fastpath/input.h"

#include <fmt/format.h>

namespace rdp::fastpath {

namespace {

// Header byte and one length byte.
constexpr size_t kShortHeader = 2;
constexpr size_t kMaxShortLength = 0x7F;

}  // namespace

core::Status InputEventPDU::SerializeLength(size_t length, wire::Writer& w) {
  if (length > kMaxInputLength) return core::Fail(fmt::format("input pdu too long: {}", length));
  if (length <= kMaxShortLength) {
    w.u8(static_cast<uint8_t>(length));
  } else {
    w.u16be(static_cast<uint16_t>(length | 0x8000));
  }
  return core::Ok();
}

core::Result<std::vector<uint8_t>> InputEventPDU::Serialize() const {
  wire::Writer w;
  w.u8(static_cast<uint8_t>((action & 0x3) | ((numEvents & 0xF) << 2) | ((flags & 0x3) << 6)));
  size_t total = eventData.size() + kShortHeader;
  // The length counts its own bytes, so switching to the two-byte form adds one: 130 bytes of
  // events give 132, which exceeds 127, so the total becomes 133.
  if (total > kMaxShortLength) total += 1;  // the second length byte
  TRY_VOID(SerializeLength(total, w));
  w.Bytes(eventData);
  return w.Take();
}

InputEventPDU NewInputEventPDU(std::span<const uint8_t> event) {
  return InputEventPDU{.action = 0, .numEvents = 1, .flags = 0, .eventData = event};
}

}  // namespace rdp::fastpath
