/*
 * Reads the server's Demand Active PDU field by field in wire order, each capability set through
 * DeserializeQuick, and ends with the session id.
 */
#include "rdp/pdu/demand_active.h"

namespace rdp::pdu {

core::Status ServerDemandActive::Deserialize(wire::Reader& r) {
  ShareControlHeader.Deserialize(r);
  ShareID = TRY(r.u32le());
  LengthSourceDescriptor = TRY(r.u16le());
  LengthCombinedCapabilities = TRY(r.u16le());
  auto source = TRY(r.Bytes(LengthSourceDescriptor));
  SourceDescriptor.assign(source.begin(), source.end());
  NumberCapabilities = TRY(r.u16le());
  pad2Octets = TRY(r.u16le());
  // Cleared so that a reused object holds only this PDU's sets.
  CapabilitySets.clear();
  for (uint16_t i = 0; i < NumberCapabilities; ++i) {
    CapabilitySet set;
    TRY_VOID(set.DeserializeQuick(r));
    CapabilitySets.push_back(set);
  }
  SessionId = TRY(r.u32le());
  return core::Ok();
}

}  // namespace rdp::pdu
