/*
 * Writes and reads the share control and share data headers field by field in wire order. The data
 * header holds the control header first, so its Serialize and Deserialize both begin by handing
 * off to it.
 */
#include "rdp/pdu/share_headers.h"

namespace rdp::pdu {

void ShareControlHeader::Serialize(wire::Writer& w) const {
  w.u16le(TotalLength);
  w.u16le(PDUType.value);
  w.u16le(PDUSource);
}

void ShareControlHeader::Deserialize(wire::Reader& r) {
  TotalLength = r.u16le().value_or(0);
  PDUType.value = r.u16le().value_or(0);
  PDUSource = r.u16le().value_or(0);
}

void ShareDataHeader::Serialize(wire::Writer& w) const {
  ShareControlHeader.Serialize(w);
  w.u32le(ShareID);
  w.u8(0);  // pad
  w.u8(StreamID);
  w.u16le(UncompressedLength);
  w.u8(PDUType2.value);
  w.u8(CompressedType);
  w.u16le(CompressedLength);
}

core::Status ShareDataHeader::Deserialize(wire::Reader& r) {
  ShareControlHeader.Deserialize(r);
  // The control header's reads cannot fail, so data that is too short first shows up here, at the
  // ShareID read.
  return DeserializeAfterControl(r);
}

core::Status ShareDataHeader::DeserializeAfterControl(wire::Reader& r) {
  ShareID = TRY(r.u32le());
  TRY_VOID(r.Skip(1));  // pad
  StreamID = TRY(r.u8());
  UncompressedLength = TRY(r.u16le());
  PDUType2.value = TRY(r.u8());
  CompressedType = TRY(r.u8());
  CompressedLength = TRY(r.u16le());
  return core::Ok();
}

}  // namespace rdp::pdu
