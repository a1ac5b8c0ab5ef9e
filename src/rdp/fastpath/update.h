#pragma once
// Fast-path output: the screen and pointer updates the server sends straight on
// the byte stream once the connection is up. The client interprets nothing in
// them; the update array is handed on as it came.
//
// Wire form: a header byte (action in bits 0-1, flags in bits 6-7), the whole
// PDU length in one byte, or in two big-endian bytes when the first has bit 7
// set, then the update array.

#include <cstdint>
#include <span>

#include "rdp/wire/stream.h"

namespace rdp::fastpath {

// A first byte whose action bits are 3 belongs to a TPKT header, which the
// caller should have routed to the slow path.
extern const core::Error ErrUnexpectedX224;

// The longest PDU the client accepts.
inline constexpr size_t kMaxUpdateLength = 0x4000;

enum class UpdatePDUAction : uint8_t {
  FastPath = 0,
  X224 = 3,
};

// Flag bits of the header's top two bits.
enum UpdatePDUFlag : uint8_t {
  SecureChecksum = 1,
  Encrypted = 2,
};

struct UpdatePDU {
  uint8_t fpOutputHeader = 0;
  UpdatePDUAction Action = UpdatePDUAction::FastPath;
  uint8_t Flags = 0;
  // The update array, a view into the buffer given to Deserialize.
  std::span<const uint8_t> Data;

  // Reads exactly one PDU from `in`, its update array into the front of
  // `buffer`; nothing is allocated. The bytes after the PDU stay in the stream.
  core::Status Deserialize(wire::Stream& in, std::span<uint8_t> buffer);
};

}  // namespace rdp::fastpath
