/*
 * Runs the MCS exchanges over an x224::Protocol. Each step builds a PDU, sends its serialized
 * bytes, and, where a reply is expected, receives one frame and parses it. The object holds no
 * state between calls, so the user id from AttachUser must be passed to JoinChannels and Send by
 * the caller. Send failures are wrapped with the step's name. Connect, AttachUser and JoinChannels
 * also fail when the server's result byte is nonzero.
 */
#include "rdp/mcs/mcs.h"

#include <fmt/format.h>

#include "core/log.h"

namespace rdp::mcs {

const core::Error ErrUnexpectedDomainApplication = core::Error::Sentinel("unexpected domain application");

core::Result<wire::Reader> Protocol::Connect(std::span<const uint8_t> clientDataBlocks) {
  ConnectPDU request{connectInitial, NewClientMCSConnectInitial(clientDataBlocks)};
  core::Log("MCS: Connect Initial");
  if (auto sent = x224Conn.Send(request.Serialize()); !sent) {
    return core::Fail(core::Error::Wrap("client MCS connect initial request", sent.error()));
  }

  core::Log("MCS: Connect Response");
  // A receive failure is propagated unwrapped through TRY.
  wire::Reader r = TRY(x224Conn.Receive());
  ConnectPDU response;
  if (auto parsed = response.Deserialize(r); !parsed) {
    return core::Fail(core::Error::Wrap("server MCS connect response", parsed.error()));
  }
  // The std::get relies on ConnectPDU::Deserialize accepting only a Connect-Response, so after a
  // successful parse the variant holds a ServerConnectResponse.
  uint8_t result = std::get<ServerConnectResponse>(response.PDU).Result;
  if (result != 0) return core::Fail(fmt::format("unsuccessful MCS connect initial; result={}", result));
  // The reader is returned still positioned after the parsed response fields, at the server data
  // blocks.
  return r;
}

core::Status Protocol::ErectDomain() {
  core::Log("MCS: Erect Domain");
  // Erect Domain expects no reply, so nothing is received here.
  DomainPDU request{erectDomainRequest, ClientErectDomainRequest{}};
  if (auto sent = x224Conn.Send(request.Serialize()); !sent) {
    return core::Fail(core::Error::Wrap("client MCS erect domain request", sent.error()));
  }
  return core::Ok();
}

core::Result<uint16_t> Protocol::AttachUser() {
  core::Log("MCS: Attach User Request");
  DomainPDU request{attachUserRequest, ClientAttachUserRequest{}};
  if (auto sent = x224Conn.Send(request.Serialize()); !sent) {
    return core::Fail(core::Error::Wrap("client MCS attach user request", sent.error()));
  }

  core::Log("MCS: Attach User Confirm");
  wire::Reader r = TRY(x224Conn.Receive());
  // parseReply rejects any other PDU kind, which is why the std::get below finds a
  // ServerAttachUserConfirm.
  auto reply = parseReply(r, attachUserConfirm);
  if (!reply) return core::Fail(core::Error::Wrap("server MCS attach user confirm reponse", reply.error()));
  const auto& confirm = std::get<ServerAttachUserConfirm>(reply->PDU);
  if (confirm.Result != 0) return core::Fail(fmt::format("unsuccessful MCS attach user; result={}", confirm.Result));
  // The base has already been added back. For example, wire value 6 comes back as 1007.
  return confirm.Initiator;
}

core::Status Protocol::JoinChannels(uint16_t userId, const std::map<std::string, uint16_t>& channels) {
  // std::map iterates in key order, so joins go out sorted by channel name. Each join waits for
  // its confirm, and the first failure returns with the later channels unjoined.
  for (const auto& [name, channelId] : channels) {
    core::Logf("MCS: Channel Join Request: {}\n", name);
    DomainPDU request{channelJoinRequest, ClientChannelJoinRequest{userId, channelId}};
    if (auto sent = x224Conn.Send(request.Serialize()); !sent) {
      return core::Fail(core::Error::Wrap(fmt::format("client MCS channel join request for channel={}", name),
                                          sent.error()));
    }

    core::Logf("MCS: Channel Join Confirm: {}\n", name);
    wire::Reader r = TRY(x224Conn.Receive());
    auto reply = parseReply(r, channelJoinConfirm);
    if (!reply) return core::Fail(core::Error::Wrap("server MCS channel join confirm reponse", reply.error()));
    // Only Result is checked; Requested and ChannelId in the confirm are not compared with
    // channelId.
    const auto& confirm = std::get<ServerChannelJoinConfirm>(reply->PDU);
    if (confirm.Result != 0) {
      return core::Fail(
          fmt::format("unsuccessful MCS channel join confirm for channel={}; result={}", name, confirm.Result));
    }
  }
  return core::Ok();
}

core::Status Protocol::Send(uint16_t userId, uint16_t channelId, std::span<const uint8_t> data) {
  // The request only views data, and it is serialized before returning, so the buffer need only
  // outlive this call.
  DomainPDU request{SendDataRequest, ClientSendDataRequest{userId, channelId, data}};
  if (auto sent = x224Conn.Send(request.Serialize()); !sent) {
    return core::Fail(core::Error::Wrap("client MCS send data request", sent.error()));
  }
  return core::Ok();
}

core::Result<ChannelData> Protocol::Receive() {
  wire::Reader r = TRY(x224Conn.Receive());
  DomainPDU pdu;
  // A Disconnect Provider Ultimatum arrives here as ErrDisconnectUltimatum from Deserialize.
  TRY_VOID(pdu.Deserialize(r));
  auto indication = std::get_if<ServerSendDataIndication>(&pdu.PDU);
  // Any other parsed kind, a confirm included, is reported as ErrUnknownDomainApplication with its
  // number.
  if (indication == nullptr) {
    return core::Fail(core::Error::WrapText(
        fmt::format("{}: application={}", ErrUnknownDomainApplication.Text(), static_cast<int>(pdu.Application)),
        ErrUnknownDomainApplication));
  }
  // r has already passed the data header, so the returned reader starts at the payload.
  return ChannelData{indication->ChannelId, r};
}

core::Result<DomainPDU> Protocol::parseReply(wire::Reader& r, DomainPDUApplication expected) {
  DomainPDU pdu;
  // Parse errors are returned unwrapped; only a kind mismatch gets the sentinel below.
  TRY_VOID(pdu.Deserialize(r));
  // Reading a confirm's fields out of another kind of PDU would make up a result.
  if (pdu.Application != expected) {
    return core::Fail(core::Error::WrapText(
        fmt::format("{}: application={}", ErrUnexpectedDomainApplication.Text(), static_cast<int>(pdu.Application)),
        ErrUnexpectedDomainApplication));
  }
  return pdu;
}

}  // namespace rdp::mcs
