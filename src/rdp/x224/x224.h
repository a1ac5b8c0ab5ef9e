#pragma once
// The X.224 layer: opens the transport connection with one Connection Request /
// Confirm exchange, then carries each slow-path PDU in a Data TPDU inside one
// TPKT packet.

#include <cstdint>
#include <span>

#include "rdp/tpkt/tpkt.h"
#include "rdp/x224/tpdu.h"

namespace rdp::x224 {

class Protocol {
 public:
  explicit Protocol(tpkt::Protocol& tpktConn) : tpktConn(tpktConn) {}

  // Sends the Connection Request carrying `userData` and checks the Confirm; the
  // reader returned is positioned at the server's negotiation reply.
  core::Result<wire::Reader> Connect(std::span<const uint8_t> userData);
  core::Status Send(std::span<const uint8_t> payload);
  // The next packet with its Data TPDU header consumed.
  core::Result<wire::Reader> Receive();

 private:
  tpkt::Protocol& tpktConn;
};

}  // namespace rdp::x224
