#pragma once
// The T.125 MCS Connect-Initial the client sends and the Connect-Response it
// accepts, BER encoded, with the GCC conference records as their user data.

#include <cstdint>
#include <span>
#include <variant>
#include <vector>

#include "rdp/gcc/conference.h"
#include "rdp/wire/reader.h"
#include "rdp/wire/writer.h"

namespace rdp::mcs {

extern const core::Error ErrUnknownConnectApplication;

enum ConnectPDUApplication : uint8_t {
  connectInitial = 101,
  connectResponse = 102,
};

struct domainParameters {
  uint32_t maxChannelIds = 0;
  uint32_t maxUserIds = 0;
  uint32_t maxTokenIds = 0;
  uint32_t numPriorities = 0;
  uint32_t minThroughput = 0;
  uint32_t maxHeight = 0;
  uint32_t maxMCSPDUsize = 0;
  uint32_t protocolVersion = 0;

  // A SEQUENCE of the eight INTEGERs in field order.
  void Serialize(wire::Writer& w) const;
  // The eight INTEGERs (the SEQUENCE header is the caller's).
  core::Status Deserialize(wire::Reader& r);
};

struct ClientConnectInitial {
  std::vector<uint8_t> calledDomainSelector;
  std::vector<uint8_t> callingDomainSelector;
  bool upwardFlag = false;
  domainParameters targetParameters;
  domainParameters minimumParameters;
  domainParameters maximumParameters;
  gcc::ConferenceCreateRequest userData;

  // The body, without the application tag.
  void Serialize(wire::Writer& w) const;
};

struct ServerConnectResponse {
  uint8_t Result = 0;
  uint32_t calledConnectId = 0;
  domainParameters DomainParameters;
  gcc::ConferenceCreateResponse UserData;

  // Reads the body up to the server data blocks, where the reader is left.
  core::Status Deserialize(wire::Reader& r);
};

struct ConnectPDU {
  ConnectPDUApplication Application{};
  std::variant<ClientConnectInitial, ServerConnectResponse> PDU;

  // The application tag and BER length in front of the body (Connect-Initial only).
  std::vector<uint8_t> Serialize() const;
  // Accepts only a Connect-Response.
  core::Status Deserialize(wire::Reader& r);
};

// The Connect-Initial this client sends, around the given client data blocks.
ClientConnectInitial NewClientMCSConnectInitial(std::span<const uint8_t> userData);

}  // namespace rdp::mcs
