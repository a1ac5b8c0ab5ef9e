/*
 * Reads and writes the PER-encoded MCS domain PDUs. DomainPDU::Serialize writes the application
 * number into the top six bits of the first byte, followed by whatever body the variant holds.
 * Deserialize recovers the number from that byte and hands the rest of the reader to the matching
 * record's Deserialize. Send Data Request and Indication share one header reader, which stops at
 * the payload. User ids are written and read relative to kUserIdBase.
 */
#include "rdp/mcs/domain_pdu.h"

#include <fmt/format.h>

#include "rdp/per/per.h"
#include "rdp/wire/declared_length.h"

namespace rdp::mcs {

const core::Error ErrDisconnectUltimatum = core::Error::Sentinel("disconnect ultimatum");
const core::Error ErrUnknownDomainApplication = core::Error::Sentinel("unknown domain application");

namespace {

// Priority high, segmentation begin and end.
constexpr uint8_t kDataPriorityAndSegmentation = 0x70;

core::Result<uint16_t> readUserId(wire::Reader& r) { return per::ReadInteger16(r, kUserIdBase); }
// Written as two raw big-endian bytes after subtracting the base, and the subtraction wraps modulo
// 2^16. For example, user 1007 goes out as 6, and readUserId adds the 1001 back.
void writeUserId(wire::Writer& w, uint16_t userId) { w.u16be(static_cast<uint16_t>(userId - kUserIdBase)); }

// The shared header of Send Data Request and Indication; the data follows it.
core::Status readDataHeader(wire::Reader& r, uint16_t& initiator, uint16_t& channelId) {
  initiator = TRY(readUserId(r));
  channelId = TRY(r.u16be());
  // The priority and segmentation byte is consumed and dropped; its value is not checked.
  TRY_VOID(r.u8());  // priority and segmentation
  uint16_t length = TRY(per::ReadLength(r));
  // Returns with the reader positioned at the first payload byte, which is where both Deserialize
  // callers want it.
  return wire::CheckDeclaredLength(r, length);
}

// Parses into a local record and assigns only on success, so a failed parse leaves the variant
// holding its previous alternative.
template <class T>
core::Status readBody(wire::Reader& r, decltype(DomainPDU::PDU)& body) {
  T pdu;
  TRY_VOID(pdu.Deserialize(r));
  body = pdu;
  return core::Ok();
}

}  // namespace

void ClientErectDomainRequest::Serialize(wire::Writer& w) const {
  // The Erect Domain body is just these two PER integers, both zero.
  per::WriteInteger(w, 0);  // sub-height
  per::WriteInteger(w, 0);  // sub-interval
}

void ClientChannelJoinRequest::Serialize(wire::Writer& w) const {
  writeUserId(w, Initiator);
  w.u16be(ChannelId);
}

void ClientSendDataRequest::Serialize(wire::Writer& w) const {
  writeUserId(w, Initiator);
  w.u16be(ChannelId);
  w.u8(kDataPriorityAndSegmentation);
  // Data is a span, so the caller's buffer must stay alive until this write has copied it.
  per::WriteLength(w, static_cast<uint16_t>(Data.size()));
  w.Bytes(Data);
}

core::Status ClientSendDataRequest::Deserialize(wire::Reader& r) { return readDataHeader(r, Initiator, ChannelId); }

core::Status ServerAttachUserConfirm::Deserialize(wire::Reader& r) {
  Result = TRY(r.u8());
  Initiator = TRY(readUserId(r));
  return core::Ok();
}

core::Status ServerChannelJoinConfirm::Deserialize(wire::Reader& r) {
  Result = TRY(r.u8());
  Initiator = TRY(readUserId(r));
  Requested = TRY(r.u16be());
  // ChannelId is read only when at least two bytes remain. A confirm that ends right after
  // Requested yields ChannelId 0.
  ChannelId = r.Remaining() >= 2 ? TRY(r.u16be()) : 0;
  return core::Ok();
}

core::Status ServerSendDataIndication::Deserialize(wire::Reader& r) {
  return readDataHeader(r, Initiator, ChannelId);
}

std::vector<uint8_t> DomainPDU::Serialize() const {
  wire::Writer w;
  // The low two bits stay zero. For example, SendDataRequest (25) becomes 25 << 2 = 100.
  w.u8(static_cast<uint8_t>(Application << 2));
  std::visit(
      [&w](const auto& body) {
        // Alternatives without a Serialize method, namely monostate and the server records, write
        // nothing, so the PDU is the tag byte alone.
        if constexpr (requires { body.Serialize(w); }) body.Serialize(w);
      },
      PDU);
  return w.Take();
}

core::Status DomainPDU::Deserialize(wire::Reader& r) {
  // Shifting right by two drops the low bits. For example, 0x68 gives 26, a Send Data Indication.
  uint8_t application = static_cast<uint8_t>(TRY(r.u8()) >> 2);
  // Application is set before the switch, so callers can report the number even when the body
  // fails to parse.
  Application = static_cast<DomainPDUApplication>(application);
  switch (application) {
    case disconnectProviderUltimatum:
      // An ultimatum is surfaced as a failure and its body is not read.
      return core::Fail(ErrDisconnectUltimatum);
    case attachUserConfirm:
      return readBody<ServerAttachUserConfirm>(r, PDU);
    case channelJoinConfirm:
      return readBody<ServerChannelJoinConfirm>(r, PDU);
    case SendDataRequest:
      return readBody<ClientSendDataRequest>(r, PDU);
    case SendDataIndication:
      return readBody<ServerSendDataIndication>(r, PDU);
    default:
      // The error wraps the sentinel so callers can match ErrUnknownDomainApplication while the
      // text carries the number.
      return core::Fail(core::Error::WrapText(
          fmt::format("{}: application={}", ErrUnknownDomainApplication.Text(), application),
          ErrUnknownDomainApplication));
  }
}

}  // namespace rdp::mcs
