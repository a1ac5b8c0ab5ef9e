#pragma once
// The session's reader over its connection, which can look at the next byte
// without consuming it (how a slow-path PDU is told from a fast-path one).
//
// Bytes land in the buffer only when Peek needs one, and then at most two: every
// PDU starts with at least two header bytes (a fast-path PDU with its header and
// first length byte, a TPKT packet with four), so a peek never takes a byte of a
// PDU's body. A read that finds the buffer empty goes straight from the
// connection into the caller's memory. So the bytes of a fast-path update are
// copied once, from the TLS record into the update buffer.

#include <cstdint>
#include <span>
#include <vector>

#include "rdp/wire/stream.h"

namespace rdp {

class BufferedReader {
 public:
  static constexpr size_t kSize = 65536;
  static constexpr size_t kPeekFill = 2;

  explicit BufferedReader(wire::Stream& source);

  // One read: from the buffer while it holds bytes, else from the source.
  core::Result<size_t> Read(std::span<uint8_t> out);
  core::Result<uint8_t> Peek();
  // Forgets buffered bytes and reads from `source` from now on.
  void Reset(wire::Stream& source);

 private:
  size_t buffered() const { return end_ - start_; }

  wire::Stream* source_;
  std::vector<uint8_t> buf_;
  size_t start_ = 0;
  size_t end_ = 0;
};

}  // namespace rdp
