#pragma once
// T.125 MCS domain PDUs, PER encoded: the requests the client sends to erect the
// domain, attach its user, join channels and send data, and the confirms and
// data indications it reads. User ids travel as the value minus 1001.

#include <cstdint>
#include <span>
#include <variant>
#include <vector>

#include "rdp/wire/reader.h"
#include "rdp/wire/writer.h"

namespace rdp::mcs {

extern const core::Error ErrDisconnectUltimatum;
extern const core::Error ErrUnknownDomainApplication;

// The application number sits in the top six bits of a domain PDU's first byte.
enum DomainPDUApplication : uint8_t {
  erectDomainRequest = 1,
  disconnectProviderUltimatum = 8,
  attachUserRequest = 10,
  attachUserConfirm = 11,
  channelJoinRequest = 14,
  channelJoinConfirm = 15,
  SendDataRequest = 25,
  SendDataIndication = 26,
};

// User ids are carried relative to this base.
inline constexpr uint16_t kUserIdBase = 1001;

struct ClientErectDomainRequest {
  void Serialize(wire::Writer& w) const;
};

struct ClientAttachUserRequest {
  void Serialize(wire::Writer&) const {}
};

struct ClientChannelJoinRequest {
  uint16_t Initiator = 0;
  uint16_t ChannelId = 0;

  void Serialize(wire::Writer& w) const;
};

struct ClientSendDataRequest {
  uint16_t Initiator = 0;
  uint16_t ChannelId = 0;
  std::span<const uint8_t> Data;

  void Serialize(wire::Writer& w) const;
  // The header items only; the reader is left at the data.
  core::Status Deserialize(wire::Reader& r);
};

struct ServerAttachUserConfirm {
  uint8_t Result = 0;
  uint16_t Initiator = 0;

  core::Status Deserialize(wire::Reader& r);
};

struct ServerChannelJoinConfirm {
  uint8_t Result = 0;
  uint16_t Initiator = 0;
  uint16_t Requested = 0;
  uint16_t ChannelId = 0;  // 0 when the server leaves it out

  core::Status Deserialize(wire::Reader& r);
};

struct ServerSendDataIndication {
  uint16_t Initiator = 0;
  uint16_t ChannelId = 0;

  // The header items only; the reader is left at the data.
  core::Status Deserialize(wire::Reader& r);
};

struct DomainPDU {
  DomainPDUApplication Application{};
  std::variant<std::monostate, ClientErectDomainRequest, ClientAttachUserRequest, ClientChannelJoinRequest,
               ClientSendDataRequest, ServerAttachUserConfirm, ServerChannelJoinConfirm, ServerSendDataIndication>
      PDU;

  std::vector<uint8_t> Serialize() const;
  // A Disconnect Provider Ultimatum is reported as ErrDisconnectUltimatum.
  core::Status Deserialize(wire::Reader& r);
};

}  // namespace rdp::mcs
