#pragma once
// The fast-path layer of one session: reads output PDUs from the session's
// stream into a 64 KiB buffer made once, and writes input PDUs to it. Receive
// runs on the update-reading task only, Send on the input task only; they use
// the two directions of the stream and share nothing.

#include <cstdint>
#include <vector>

#include "rdp/fastpath/input.h"
#include "rdp/fastpath/update.h"
#include "rdp/wire/stream.h"

namespace rdp::fastpath {

class Protocol {
 public:
  static constexpr size_t kUpdateBufferSize = 65536;

  explicit Protocol(wire::Stream& conn);
  Protocol(const Protocol&) = delete;
  Protocol& operator=(const Protocol&) = delete;
  Protocol(Protocol&&) = default;
  Protocol& operator=(Protocol&&) = default;

  // Reads exactly one output PDU. Its Data is valid until the next Receive.
  core::Result<UpdatePDU> Receive();
  // Serializes `pdu` and writes it with one write.
  core::Status Send(const InputEventPDU& pdu);

 private:
  wire::Stream* conn_;
  std::vector<uint8_t> updatePDUData_;
};

}  // namespace rdp::fastpath
