#pragma once
// The client's Confirm Active PDU, which answers Demand Active with the twelve
// capability sets the client announces.

#include <cstdint>
#include <vector>

#include "rdp/pdu/capability_set.h"
#include "rdp/pdu/share_headers.h"

namespace rdp::pdu {

struct ClientConfirmActive {
  pdu::ShareControlHeader ShareControlHeader;
  uint32_t ShareID = 0;
  std::vector<uint8_t> SourceDescriptor;
  std::vector<CapabilitySet> CapabilitySets;

  // The whole PDU, share control header included; its PDU type and total length
  // are set here.
  std::vector<uint8_t> Serialize() const;
};

// The answer to a Demand Active PDU of share `shareID`, from MCS user `userID`,
// for a desktop of the given size.
ClientConfirmActive NewClientConfirmActive(uint32_t shareID, uint16_t userID, uint16_t desktopWidth,
                                           uint16_t desktopHeight);

}  // namespace rdp::pdu
