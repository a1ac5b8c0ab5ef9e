#include "rdp/pdu/licensing.h"

#include <algorithm>

#include "rdp/headers/security.h"

namespace rdp::pdu {

namespace {

// A field the PDU is too short to hold reads as 0; like a stream cut short, the
// reader is then at its end, so every later field reads as 0 too.
template <class T>
T orZero(core::Result<T> field, wire::Reader& r) {
  if (field) return *field;
  (void)r.Skip(r.Remaining());
  return 0;
}

}  // namespace

core::Status LicensingPreamble::Deserialize(wire::Reader& r) {
  MsgType = orZero(r.u8(), r);
  Flags = orZero(r.u8(), r);
  MsgSize = orZero(r.u16le(), r);
  return core::Ok();
}

core::Status LicensingBinaryBlob::Deserialize(wire::Reader& r) {
  BlobType = orZero(r.u16le(), r);
  BlobLen = orZero(r.u16le(), r);
  BlobData.clear();
  if (BlobLen == 0) return core::Ok();
  if (r.Empty()) return core::Fail(wire::ErrShortRead);
  auto data = TRY(r.Bytes(std::min<size_t>(BlobLen, r.Remaining())));
  BlobData.assign(data.begin(), data.end());
  return core::Ok();
}

core::Status LicensingErrorMessage::Deserialize(wire::Reader& r) {
  ErrorCode = orZero(r.u32le(), r);
  StateTransition = orZero(r.u32le(), r);
  return ErrorInfo.Deserialize(r);
}

core::Status ServerLicenseError::Deserialize(wire::Reader& r) {
  uint16_t flags = TRY(headers::UnwrapSecurityFlag(r));
  if (flags != headers::kSecLicensePacket) return core::Fail("bad license header");
  TRY_VOID(Preamble.Deserialize(r));
  return ValidClientMessage.Deserialize(r);
}

}  // namespace rdp::pdu
