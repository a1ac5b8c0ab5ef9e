/*
 * Encodes the client's licensing error message by hand and wraps it in a security header that has
 * the licensing flag set. Its size field, 16, counts the 4 preamble bytes, the 4-byte error code,
 * the 4-byte state transition and the 4-byte blob header.
 */
#include "rdp/client/license_reply.h"

#include "rdp/headers/security.h"
#include "rdp/pdu/licensing.h"
#include "rdp/wire/writer.h"

namespace rdp {

namespace {
constexpr uint8_t kPreambleVersion3 = 0x03;
constexpr uint16_t kErrorMessageSize = 16;  // preamble included
constexpr uint32_t kErrNoLicense = 0x00000002;
constexpr uint16_t kErrorBlob = 0x0004;
}  // namespace

std::vector<uint8_t> NoLicenseErrorMessage() {
  wire::Writer w;
  w.u8(pdu::kLicenseErrorAlert);
  w.u8(kPreambleVersion3);
  w.u16le(kErrorMessageSize);
  w.u32le(kErrNoLicense);
  w.u32le(pdu::kLicenseStateNoTransition);
  w.u16le(kErrorBlob);
  w.u16le(0);  // no blob data
  return headers::WrapSecurityFlag(headers::kSecLicensePacket, w.Data());
}

}  // namespace rdp
