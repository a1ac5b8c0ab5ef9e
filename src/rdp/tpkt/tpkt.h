#pragma once
// TPKT framing (RFC 1006): every slow-path PDU travels as a 4-byte header
// (version 3, reserved 0, big-endian length of the whole packet) and its payload.

#include <cstdint>
#include <span>
#include <vector>

#include "rdp/wire/reader.h"
#include "rdp/wire/stream.h"

namespace rdp::tpkt {

inline constexpr size_t kHeaderSize = 4;

// A header whose length cannot even cover the header itself.
extern const core::Error ErrBadLength;

class Protocol {
 public:
  explicit Protocol(wire::Stream& conn) : conn(conn) {}

  // Writes header and payload with one write, so that packets from different
  // threads never interleave; the stream's error is returned unchanged.
  core::Status Send(std::span<const uint8_t> payload);

  // Reads one whole packet. The version byte is not checked. The returned
  // reader views a buffer of this layer and stays valid until the next Receive,
  // which only the one receiving task calls.
  core::Result<wire::Reader> Receive();
  // The payload of the last packet received, writable: the client rewrites a
  // slow-path bitmap update there into fast-path form (slow_path_bitmap.h).
  std::span<uint8_t> LastPayload() { return payload_; }

 private:
  wire::Stream& conn;
  std::vector<uint8_t> payload_;
};

}  // namespace rdp::tpkt
