#pragma once
// The byte stream the protocol layers read from and write to. In the running
// system it is the RDP client itself: reads come from its buffered reader, writes
// go to its current TCP or TLS connection. Tests put an in-memory stream in its place.

#include <cstddef>
#include <cstdint>
#include <span>

#include "core/error.h"

namespace rdp::wire {

// The peer ended the stream (a clean close at a point where more bytes were due).
extern const core::Error ErrEndOfStream;

class Stream {
 public:
  virtual ~Stream() = default;
  // One read of at most out.size() bytes. Returns a count above zero, or an error;
  // the end of the stream is ErrEndOfStream.
  virtual core::Result<size_t> Read(std::span<uint8_t> out) = 0;
  // Writes all of `data` with one call, so that PDUs written from different
  // threads never interleave on the wire.
  virtual core::Status Write(std::span<const uint8_t> data) = 0;
};

// Reads until `out` is full, repeating reads as often as needed; a stream that
// ends first fails with its error (ErrEndOfStream for a clean end).
core::Status ReadFull(Stream& stream, std::span<uint8_t> out);

}  // namespace rdp::wire
