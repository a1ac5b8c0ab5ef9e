/*
 * Builds and parses the X.224 TPDUs byte by byte with the wire writer and reader. The request
 * computes its LI when it is serialized. The confirm and data readers check LI, and the confirm
 * also checks its code, before reading on, and fail with the errors defined here.
 */
#include "rdp/x224/tpdu.h"

namespace rdp::x224 {

const core::Error ErrSmallConnectionConfirmLength = core::Error::Sentinel("small connection confirm length");
const core::Error ErrWrongConnectionConfirmCode = core::Error::Sentinel("wrong connection confirm code");
const core::Error ErrWrongDataLength = core::Error::Sentinel("wrong data length");

namespace {
// LI counts the bytes after itself up to the user data.
constexpr size_t kConnectionRequestFixed = 6;
}  // namespace

std::vector<uint8_t> ConnectionRequest::Serialize() {
  // Example: 19 bytes of user data give LI 25.
  LI = static_cast<uint8_t>(UserData.size() + kConnectionRequestFixed);
  wire::Writer w;
  w.u8(LI);
  w.u8(CRCDT);
  w.u16be(DSTREF);
  w.u16be(SRCREF);
  w.u8(ClassOption);
  w.Bytes(UserData);
  return w.Take();
}

core::Status ConnectionConfirm::Deserialize(wire::Reader& r) {
  LI = TRY(r.u8());
  if (LI != kExpectedLI) return core::Fail(ErrSmallConnectionConfirmLength);
  CCCDT = TRY(r.u8());
  // Only the high nibble is compared; the low nibble is not checked.
  if ((CCCDT & 0xF0) != kConnectionConfirmCode) return core::Fail(ErrWrongConnectionConfirmCode);
  DSTREF = TRY(r.u16be());
  SRCREF = TRY(r.u16be());
  ClassOption = TRY(r.u8());
  return core::Ok();
}

std::vector<uint8_t> Data::Serialize() const {
  wire::Writer w;
  w.u8(LI);
  w.u8(DTROA);
  w.u8(NREOT);
  w.Bytes(UserData);
  return w.Take();
}

core::Status Data::Deserialize(wire::Reader& r) {
  LI = TRY(r.u8());
  if (LI != 2) return core::Fail(ErrWrongDataLength);
  DTROA = TRY(r.u8());
  NREOT = TRY(r.u8());
  return core::Ok();
}

}  // namespace rdp::x224
