#include "rdp/gcc/conference.h"

#include "rdp/wire/declared_length.h"
#include "rdp/wire/writer.h"

namespace rdp::gcc {

namespace {

constexpr uint8_t kChoiceObjectKey = 0x00;
constexpr uint8_t kChoiceConferenceCreateRequest = 0x00;
constexpr uint8_t kUserDataPresent = 0x08;
constexpr uint8_t kChoiceH221NonStandardKey = 0xC0;
// The bytes of the request after the connect PDU length and before the user data length.
constexpr uint16_t kConnectPDUHeader = 14;

}  // namespace

std::vector<uint8_t> ConferenceCreateRequest::Serialize() const {
  wire::Writer w;
  w.u8(kChoiceObjectKey);
  per::WriteObjectIdentifier(w, t124_02_98_oid);
  per::WriteLength(w, static_cast<uint16_t>(UserData.size() + kConnectPDUHeader));
  w.u8(kChoiceConferenceCreateRequest);
  w.u8(kUserDataPresent);
  per::WriteNumericString(w, "1", 1);  // conference name
  w.u8(0);                             // padding
  w.u8(1);                             // number of user data sets
  w.u8(kChoiceH221NonStandardKey);
  per::WriteOctetStream(w, h221CSKey, 4);
  per::WriteLength(w, static_cast<uint16_t>(UserData.size()));
  w.Bytes(UserData);
  return w.Take();
}

core::Status ConferenceCreateResponse::Deserialize(wire::Reader& r) {
  TRY_VOID(r.u8());  // choice: object key
  if (!TRY(per::ReadObjectIdentifier(r, t124_02_98_oid))) return core::Fail("bad object identifier t124");
  TRY_VOID(wire::CheckDeclaredLength(r, TRY(per::ReadLength(r))));  // connect PDU length
  TRY_VOID(r.u8());                                    // choice: conference create response
  TRY_VOID(per::ReadInteger16(r, 1001));               // node id
  TRY_VOID(per::ReadInteger(r));                       // tag
  TRY_VOID(r.Skip(3));                                 // result, number of sets, choice
  if (!TRY(per::ReadOctetStream(r, h221SCKey, 4))) return core::Fail("bad H221 SC_KEY");
  TRY_VOID(wire::CheckDeclaredLength(r, TRY(per::ReadLength(r))));  // server data length
  return core::Ok();
}

}  // namespace rdp::gcc
