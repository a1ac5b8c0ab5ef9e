/*
 * Encodes the MCS Connect-Initial and decodes the Connect-Response in BER. ConnectPDU wraps the
 * body in an application tag whose length is the body's size, so the body is built in its own
 * writer first. The GCC conference data goes last as an octet string. Deserialize accepts only a
 * connect response, and checks each declared length against the reader before parsing the domain
 * parameters and user data.
 */
#include "rdp/mcs/connect_pdu.h"

#include <fmt/format.h>

#include "rdp/ber/ber.h"
#include "rdp/wire/declared_length.h"

namespace rdp::mcs {

const core::Error ErrUnknownConnectApplication = core::Error::Sentinel("unknown connect application");

namespace {

const std::vector<uint8_t> kDomainSelector = {0x01};

}  // namespace

void domainParameters::Serialize(wire::Writer& w) const {
  wire::Writer body;
  // The eight parameters are written in this fixed order and Deserialize reads them back in the
  // same order, so both lists must change together.
  for (uint32_t v : {maxChannelIds, maxUserIds, maxTokenIds, numPriorities, minThroughput, maxHeight,
                     maxMCSPDUsize, protocolVersion}) {
    ber::WriteInteger(body, v);
  }
  ber::WriteSequence(w, body.Data());
}

core::Status domainParameters::Deserialize(wire::Reader& r) {
  for (uint32_t* field : {&maxChannelIds, &maxUserIds, &maxTokenIds, &numPriorities, &minThroughput, &maxHeight,
                          &maxMCSPDUsize, &protocolVersion}) {
    *field = TRY(ber::ReadInteger(r));
  }
  return core::Ok();
}

void ClientConnectInitial::Serialize(wire::Writer& w) const {
  ber::WriteOctetString(w, calledDomainSelector);
  ber::WriteOctetString(w, callingDomainSelector);
  ber::WriteBoolean(w, upwardFlag);
  targetParameters.Serialize(w);
  minimumParameters.Serialize(w);
  maximumParameters.Serialize(w);
  ber::WriteOctetString(w, userData.Serialize());
}

core::Status ServerConnectResponse::Deserialize(wire::Reader& r) {
  Result = TRY(ber::ReadEnumerated(r));
  calledConnectId = TRY(ber::ReadInteger(r));
  if (!TRY(ber::ReadUniversalTag(r, ber::kTagSequence, true))) return core::Fail("bad BER tags");
  TRY_VOID(wire::CheckDeclaredLength(r, TRY(ber::ReadLength(r))));
  TRY_VOID(DomainParameters.Deserialize(r));
  if (!TRY(ber::ReadUniversalTag(r, ber::kTagOctetString, false))) return core::Fail("invalid expected BER tag");
  TRY_VOID(wire::CheckDeclaredLength(r, TRY(ber::ReadLength(r))));
  return UserData.Deserialize(r);
}

std::vector<uint8_t> ConnectPDU::Serialize() const {
  wire::Writer body;
  // Only a ClientConnectInitial has a body; any other alternative serializes as a tag with an
  // empty body.
  if (auto initial = std::get_if<ClientConnectInitial>(&PDU)) initial->Serialize(body);
  wire::Writer w;
  ber::WriteApplicationTag(w, Application, static_cast<uint16_t>(body.Size()));
  w.Bytes(body.Data());
  return w.Take();
}

core::Status ConnectPDU::Deserialize(wire::Reader& r) {
  uint8_t application = TRY(ber::ReadApplicationTag(r));
  TRY_VOID(wire::CheckDeclaredLength(r, TRY(ber::ReadLength(r))));
  // The error wraps the sentinel, so callers can still match ErrUnknownConnectApplication while
  // the text gives the tag number.
  if (application != connectResponse) {
    return core::Fail(core::Error::WrapText(
        fmt::format("{}: application={}", ErrUnknownConnectApplication.Text(), application),
        ErrUnknownConnectApplication));
  }
  Application = connectResponse;
  ServerConnectResponse response;
  TRY_VOID(response.Deserialize(r));
  PDU = response;
  return core::Ok();
}

ClientConnectInitial NewClientMCSConnectInitial(std::span<const uint8_t> userData) {
  ClientConnectInitial initial;
  initial.calledDomainSelector = kDomainSelector;
  initial.callingDomainSelector = kDomainSelector;
  initial.upwardFlag = true;
  // These numbers follow the field order of domainParameters, for example maxChannelIds 34 and
  // maxMCSPDUsize 65535 for the target.
  initial.targetParameters = {34, 2, 0, 1, 0, 1, 65535, 2};
  initial.minimumParameters = {1, 1, 1, 1, 0, 1, 1056, 2};
  initial.maximumParameters = {65535, 65535, 65535, 1, 0, 1, 65535, 2};
  initial.userData.UserData.assign(userData.begin(), userData.end());
  return initial;
}

}  // namespace rdp::mcs
