#pragma once
// The RDP negotiation records carried by the X.224 Connection Request and
// Confirm: the client's request for a security protocol and the server's
// response or failure. All fields are little-endian.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "rdp/wire/reader.h"
#include "rdp/wire/writer.h"

namespace rdp::pdu {

struct NegotiationType {
  uint8_t value = 0;

  bool IsRequest() const { return value == 1; }
  bool IsResponse() const { return value == 2; }
  bool IsFailure() const { return value == 3; }
};

// A security protocol; each predicate compares the whole value.
struct NegotiationProtocol {
  uint32_t value = 0;

  static constexpr uint32_t kRDP = 0;
  static constexpr uint32_t kSSL = 1;
  static constexpr uint32_t kHybrid = 2;
  static constexpr uint32_t kRDSTLS = 4;
  static constexpr uint32_t kHybridEx = 8;

  bool IsRDP() const { return value == kRDP; }
  bool IsSSL() const { return value == kSSL; }
  bool IsHybrid() const { return value == kHybrid; }
  bool IsRDSTLS() const { return value == kRDSTLS; }
  bool IsHybridEx() const { return value == kHybridEx; }
};

struct NegotiationResponseFlag {
  uint8_t value = 0;

  bool IsExtendedClientDataSupported() const { return value & 0x01; }
  bool IsGFXProtocolSupported() const { return value & 0x02; }
  bool IsRestrictedAdminModeSupported() const { return value & 0x08; }
  bool IsRedirectedAuthModeSupported() const { return value & 0x10; }
  // The names of the set flags joined by ", "; bit 0x04 has no name.
  std::string String() const;
};

// Failure code -> its name, filled once at start and never changed.
extern const std::map<uint32_t, std::string_view> NegotiationFailureCodeMap;

struct NegotiationFailureCode {
  uint32_t value = 0;

  // The name from NegotiationFailureCodeMap; empty for a code not in it.
  std::string String() const;
};

struct NegotiationRequest {
  static constexpr uint8_t kCorrelationInfoPresent = 0x08;

  uint8_t Flags = 0;
  NegotiationProtocol RequestedProtocols;

  void Serialize(wire::Writer& w) const;
};

struct CorrelationInfo {
  std::optional<std::array<uint8_t, 16>> CorrelationID;

  void Serialize(wire::Writer& w) const;
};

struct ClientConnectionRequest {
  std::string RoutingToken;
  std::string Cookie;
  pdu::NegotiationRequest NegotiationRequest;
  pdu::CorrelationInfo CorrelationInfo;

  std::vector<uint8_t> Serialize() const;
};

// The server's 8-byte answer: a response with the selected protocol, or a
// failure with its code, both in `data`.
struct ServerConnectionConfirm {
  NegotiationType Type;
  NegotiationResponseFlag Flags;
  uint16_t length = 0;  // read, not checked
  uint32_t data = 0;

  NegotiationProtocol SelectedProtocol() const { return {data}; }
  NegotiationFailureCode FailureCode() const { return {data}; }

  core::Status Deserialize(wire::Reader& r);
};

}  // namespace rdp::pdu
