#include "rdp/pdu/finalization.h"

namespace rdp::pdu {

void SynchronizePDUData::Serialize(wire::Writer& w) const {
  w.u16le(MessageType);
  w.u16le(kServerChannelID);  // target user
}

core::Status SynchronizePDUData::Deserialize(wire::Reader& r) {
  MessageType = TRY(r.u16le());
  TRY_VOID(r.Skip(2));  // target user
  return core::Ok();
}

void ControlPDUData::Serialize(wire::Writer& w) const {
  w.u16le(static_cast<uint16_t>(Action));
  w.u16le(GrantID);
  w.u32le(ControlID);
}

core::Status ControlPDUData::Deserialize(wire::Reader& r) {
  Action = static_cast<ControlAction>(TRY(r.u16le()));
  GrantID = TRY(r.u16le());
  ControlID = TRY(r.u32le());
  return core::Ok();
}

void FontListPDUData::Serialize(wire::Writer& w) const {
  w.u16le(0);       // number of fonts
  w.u16le(0);       // total number of fonts
  w.u16le(0x0003);  // list flags: first and last
  w.u16le(0x0032);  // entry size
}

core::Status FontMapPDUData::Deserialize(wire::Reader& r) {
  TRY_VOID(r.u16le());  // number of entries
  TRY_VOID(r.u16le());  // total number of entries
  TRY_VOID(r.u16le());  // map flags
  TRY_VOID(r.u16le());  // entry size
  return core::Ok();
}

}  // namespace rdp::pdu
