#pragma once
// The server's Demand Active PDU, which opens the capability exchange. Only the
// share id is used later; the server's sets are kept as their types.

#include <cstdint>
#include <vector>

#include "rdp/pdu/capability_set.h"
#include "rdp/pdu/share_headers.h"

namespace rdp::pdu {

struct ServerDemandActive {
  pdu::ShareControlHeader ShareControlHeader;
  uint32_t ShareID = 0;
  uint16_t LengthSourceDescriptor = 0;
  uint16_t LengthCombinedCapabilities = 0;
  std::vector<uint8_t> SourceDescriptor;
  uint16_t NumberCapabilities = 0;
  uint16_t pad2Octets = 0;
  std::vector<CapabilitySet> CapabilitySets;
  uint32_t SessionId = 0;

  // Reads the PDU as handed over by the MCS layer, whatever its control header's
  // PDU type says. NumberCapabilities drives the set loop; the first read error
  // is returned unchanged.
  core::Status Deserialize(wire::Reader& r);
};

}  // namespace rdp::pdu
