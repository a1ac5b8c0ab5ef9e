/*
 * Receive decodes one update into the buffer reused across calls; Send serializes an input PDU and
 * writes it in one call.
 */
#include "rdp/fastpath/protocol.h"

namespace rdp::fastpath {

Protocol::Protocol(wire::Stream& conn) : conn_(&conn), updatePDUData_(kUpdateBufferSize) {}

core::Result<UpdatePDU> Protocol::Receive() {
  UpdatePDU pdu;
  TRY_VOID(pdu.Deserialize(*conn_, updatePDUData_));
  return pdu;
}

core::Status Protocol::Send(const InputEventPDU& pdu) {
  auto bytes = TRY(pdu.Serialize());
  return conn_->Write(bytes);
}

}  // namespace rdp::fastpath
