/*
 * Writes and reads slow-path data PDUs. The header's PDU type 2 picks the body. On writing,
 * serializeBody writes the body only when the variant holds the matching kind. On reading,
 * Deserialize reads the share data header first and then picks the body reader from its type. The
 * New...Data functions build the client's finalization PDUs with stream id 1.
 */
#include "rdp/pdu/data.h"

#include <fmt/format.h>

namespace rdp::pdu {

const core::Error ErrDeactiateAll = core::Error::Sentinel("deactivate all");

namespace {

// Writes the held body when it is of kind T.
template <class T>
void writeBody(const Data::Bodies& body, wire::Writer& w) {
  // If Body holds another kind, nothing is written and the PDU carries only its header.
  if (auto held = std::get_if<T>(&body)) held->Serialize(w);
}

std::vector<uint8_t> serializeBody(Type2 type, const Data::Bodies& body) {
  wire::Writer w;
  if (type.IsSynchronize()) writeBody<SynchronizePDUData>(body, w);
  else if (type.IsControl()) writeBody<ControlPDUData>(body, w);
  else if (type.IsFontlist()) writeBody<FontListPDUData>(body, w);
  return w.Take();
}

template <class T>
core::Status readBody(wire::Reader& r, Data::Bodies& body) {
  T record;
  TRY_VOID(record.Deserialize(r));
  // Body is assigned only after a successful read; on failure it keeps the monostate that
  // Deserialize set first.
  body = record;
  return core::Ok();
}

Data newData(uint16_t userID, uint32_t shareID, Type2 type, Data::Bodies body) {
  Data d;
  d.ShareDataHeader.ShareControlHeader.PDUType = Type::Data;
  d.ShareDataHeader.ShareControlHeader.PDUSource = userID;
  d.ShareDataHeader.ShareID = shareID;
  d.ShareDataHeader.StreamID = 1;  // low priority
  d.ShareDataHeader.PDUType2 = type;
  d.Body = body;
  return d;
}

}  // namespace

std::vector<uint8_t> Data::Serialize() const {
  auto body = serializeBody(ShareDataHeader.PDUType2, Body);
  pdu::ShareDataHeader header = ShareDataHeader;
  // Both lengths follow from the body size: TotalLength adds the whole share data header and
  // UncompressedLength adds 4, so a 4-byte synchronize body gives UncompressedLength 8.
  header.ShareControlHeader.TotalLength = static_cast<uint16_t>(body.size() + pdu::ShareDataHeader::kSize);
  header.UncompressedLength = static_cast<uint16_t>(body.size() + 4);
  wire::Writer w;
  header.Serialize(w);
  w.Bytes(body);
  return w.Take();
}

core::Status Data::Deserialize(wire::Reader& r) {
  // Reset first, so that a body from an earlier read never survives an early return or a type
  // without a body.
  Body = std::monostate{};
  ShareDataHeader.ShareControlHeader.Deserialize(r);
  if (ShareDataHeader.ShareControlHeader.PDUType.IsDeactivateAll()) return core::Fail(ErrDeactiateAll);
  TRY_VOID(ShareDataHeader.DeserializeAfterControl(r));

  Type2 type = ShareDataHeader.PDUType2;
  if (type.IsControl()) return readBody<ControlPDUData>(r, Body);
  if (type.IsSynchronize()) return readBody<SynchronizePDUData>(r, Body);
  // Body stays empty and the rest of the PDU is left unread.
  if (type.IsSaveSessionInfo()) return core::Ok();  // its body is of no use to the client
  if (type.IsFontmap()) return readBody<FontMapPDUData>(r, Body);
  if (type.IsErrorInfo()) return readBody<ErrorInfoPDUData>(r, Body);
  return core::Fail(fmt::format("unknown data pdu: {}", type.value));
}

Data NewSynchronizeData(uint16_t userID, uint32_t shareID) {
  return newData(userID, shareID, Type2::Synchronize, SynchronizePDUData{});
}

Data NewControlData(uint16_t userID, uint32_t shareID, ControlAction action) {
  return newData(userID, shareID, Type2::Control, ControlPDUData{.Action = action});
}

Data NewFontListData(uint16_t userID, uint32_t shareID) {
  return newData(userID, shareID, Type2::Fontlist, FontListPDUData{});
}

}  // namespace rdp::pdu
