#pragma once
// Fast-path input: one PDU carrying input events the browser has already
// encoded. Wire form: a header byte (action, number of events, flags), the whole
// PDU length in one byte when it is at most 127, else in two big-endian bytes
// with bit 15 set, then the events.

#include <cstdint>
#include <span>
#include <vector>

#include "core/error.h"
#include "rdp/wire/writer.h"

namespace rdp::fastpath {

// The longest PDU the two-byte length form can describe.
inline constexpr size_t kMaxInputLength = 0x7FFF;

struct InputEventPDU {
  uint8_t action = 0;     // 0: fast-path
  uint8_t numEvents = 0;  // 4 bits
  uint8_t flags = 0;      // 0: no encryption, no checksum
  // The encoded events, viewed, not owned.
  std::span<const uint8_t> eventData;

  // Fails when the PDU would be longer than kMaxInputLength.
  core::Result<std::vector<uint8_t>> Serialize() const;
  // Writes the length field for a PDU of `length` bytes, header and length field
  // included.
  static core::Status SerializeLength(size_t length, wire::Writer& w);
};

// The PDU the client sends for one browser event.
InputEventPDU NewInputEventPDU(std::span<const uint8_t> event);

}  // namespace rdp::fastpath
