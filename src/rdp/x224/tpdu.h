#pragma once
// X.224 class 0 TPDUs as RDP uses them: the Connection Request and Confirm that
// open the transport connection, and the Data TPDU that carries every later
// slow-path PDU. Multi-byte fields are big-endian.

#include <cstdint>
#include <span>
#include <vector>

#include "rdp/wire/reader.h"
#include "rdp/wire/writer.h"

namespace rdp::x224 {

extern const core::Error ErrSmallConnectionConfirmLength;
extern const core::Error ErrWrongConnectionConfirmCode;
extern const core::Error ErrWrongDataLength;

inline constexpr uint8_t kConnectionRequestCode = 0xE0;
inline constexpr uint8_t kConnectionConfirmCode = 0xD0;  // high nibble only
inline constexpr uint8_t kDataCode = 0xF0;
inline constexpr uint8_t kEndOfTSDU = 0x80;

struct ConnectionRequest {
  uint8_t LI = 0;
  uint8_t CRCDT = kConnectionRequestCode;
  uint16_t DSTREF = 0;
  uint16_t SRCREF = 0;
  uint8_t ClassOption = 0;
  std::vector<uint8_t> UserData;

  // Sets LI from the user data (its length + 6) and writes the TPDU.
  std::vector<uint8_t> Serialize();
};

struct ConnectionConfirm {
  // The 6 fixed bytes after LI plus the 8-byte negotiation reply.
  static constexpr uint8_t kExpectedLI = 14;

  uint8_t LI = 0;
  uint8_t CCCDT = 0;
  uint16_t DSTREF = 0;
  uint16_t SRCREF = 0;
  uint8_t ClassOption = 0;

  // Reads the 7 fixed bytes; the reader is left at the negotiation reply.
  core::Status Deserialize(wire::Reader& r);
};

struct Data {
  uint8_t LI = 2;
  uint8_t DTROA = kDataCode;
  uint8_t NREOT = kEndOfTSDU;
  std::span<const uint8_t> UserData;

  std::vector<uint8_t> Serialize() const;
  // Reads the 3 header bytes; only LI is checked.
  core::Status Deserialize(wire::Reader& r);
};

}  // namespace rdp::x224
