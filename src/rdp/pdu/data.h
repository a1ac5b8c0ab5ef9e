#pragma once
// Slow-path data PDUs: the share data header and at most one body chosen by its
// PDU type 2. Writing covers what the client sends during finalization; reading
// covers what the server sends then and between fast-path updates.

#include <cstdint>
#include <variant>
#include <vector>

#include "rdp/pdu/error_info.h"
#include "rdp/pdu/finalization.h"
#include "rdp/pdu/share_headers.h"

namespace rdp::pdu {

// Returned, and nothing more read, when the server sends Deactivate All.
extern const core::Error ErrDeactiateAll;

struct Data {
  using Bodies = std::variant<std::monostate, SynchronizePDUData, ControlPDUData, FontListPDUData,
                              FontMapPDUData, ErrorInfoPDUData>;

  pdu::ShareDataHeader ShareDataHeader;
  Bodies Body;

  // Writes TotalLength and UncompressedLength as computed from the body; the
  // caller fills the rest of the header. A body is written only when PDUType2
  // names a kind the client sends (synchronize, control, font list) and Body
  // holds that kind.
  std::vector<uint8_t> Serialize() const;
  core::Status Deserialize(wire::Reader& r);
};

// The finalization PDUs the client sends, as data PDUs of the given share from
// the given MCS user.
Data NewSynchronizeData(uint16_t userID, uint32_t shareID);
Data NewControlData(uint16_t userID, uint32_t shareID, ControlAction action);
Data NewFontListData(uint16_t userID, uint32_t shareID);

}  // namespace rdp::pdu
