#pragma once
// The server's licensing PDU. The client takes no part in a licence exchange: it
// reads one PDU in the error-message layout, whatever its message type, and the
// connection driver judges the values. All fields are little-endian.
//
// Fields the PDU is too short to hold read as 0, as does every field after
// them; the driver then reports the resulting type, code or transition.

#include <cstdint>
#include <vector>

#include "rdp/wire/reader.h"

namespace rdp::pdu {

// Message types the driver acts on.
inline constexpr uint8_t kLicenseNewLicense = 0x03;
inline constexpr uint8_t kLicenseErrorAlert = 0xFF;
// Error code and state transition of the alert that lets the client in.
inline constexpr uint32_t kLicenseStatusValidClient = 7;
inline constexpr uint32_t kLicenseStateNoTransition = 2;

struct LicensingPreamble {
  uint8_t MsgType = 0;
  uint8_t Flags = 0;
  uint16_t MsgSize = 0;

  core::Status Deserialize(wire::Reader& r);
};

struct LicensingBinaryBlob {
  uint16_t BlobType = 0;
  uint16_t BlobLen = 0;
  std::vector<uint8_t> BlobData;

  // BlobData takes up to BlobLen bytes of what is left; it fails only when a
  // blob is announced and nothing at all is left.
  core::Status Deserialize(wire::Reader& r);
};

struct LicensingErrorMessage {
  uint32_t ErrorCode = 0;
  uint32_t StateTransition = 0;
  LicensingBinaryBlob ErrorInfo;

  core::Status Deserialize(wire::Reader& r);
};

struct ServerLicenseError {
  LicensingPreamble Preamble;
  LicensingErrorMessage ValidClientMessage;

  // Reads the security header, which must carry exactly the licensing flag
  // ("bad license header" otherwise), then the preamble and the error message.
  core::Status Deserialize(wire::Reader& r);
};

}  // namespace rdp::pdu
