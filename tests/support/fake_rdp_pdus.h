#pragma once
// The server's side of an RDP connection as byte vectors, for the fake server's
// scripts: each function returns whole PDUs as they go on the wire (TPKT and
// X.224 framing, MCS Send Data Indication on the I/O channel where the server
// sends one), written here independently of the client's own serializers.

#include <cstdint>
#include <span>
#include <vector>

namespace testing_support::rdp_server {

using Bytes = std::vector<uint8_t>;

inline constexpr uint16_t kIOChannel = 1003;
inline constexpr uint16_t kUserId = 1007;
inline constexpr uint32_t kShareId = 0x000103EA;

inline constexpr uint32_t kProtocolRDP = 0;
inline constexpr uint32_t kProtocolSSL = 1;
inline constexpr uint32_t kProtocolHybrid = 2;

// TPKT and X.224 Data TPDU around `payload`.
Bytes X224Data(std::span<const uint8_t> payload);

// Connection Confirms with a negotiation response or failure.
Bytes NegotiationResponse(uint32_t selectedProtocol, uint8_t flags = 0x1F);
Bytes NegotiationFailure(uint32_t code);

struct ServerBlocks {
  uint32_t earlyCapabilityFlags = 0x1;
  uint16_t ioChannel = kIOChannel;
  std::vector<uint16_t> channelIds;
  bool core = true;
  bool network = true;
};
Bytes ServerDataBlocks(const ServerBlocks& blocks);

// MCS Connect-Response with the GCC Conference Create Response around `serverData`.
Bytes ConnectResponse(std::span<const uint8_t> serverData, uint8_t result = 0);
Bytes AttachUserConfirm(uint16_t userId = kUserId, uint8_t result = 0);
Bytes ChannelJoinConfirm(uint16_t channelId, uint16_t userId = kUserId, uint8_t result = 0);
Bytes DisconnectProviderUltimatum();
Bytes SendDataIndication(std::span<const uint8_t> data, uint16_t channelId = kIOChannel);

// Licensing: an error alert (7 and 2 let the client in), or another message type.
Bytes LicenseErrorAlert(uint32_t errorCode = 7, uint32_t stateTransition = 2);
Bytes LicenseMessage(uint8_t msgType);

Bytes DemandActive(uint32_t shareId = kShareId);

// Data PDUs of share kShareId.
Bytes DataPDU(uint8_t pduType2, std::span<const uint8_t> body);
Bytes Synchronize();
Bytes Control(uint16_t action);  // 4 cooperate, 2 granted control
Bytes FontMap();
Bytes ErrorInfo(uint32_t code);
Bytes SaveSessionInfo();
Bytes DeactivateAll();

// One fast-path output PDU around `updates`.
Bytes FastPathUpdate(std::span<const uint8_t> updates);
// A fast-path PDU with one bitmap update whose data is `size` bytes of `fill`.
Bytes BitmapUpdate(size_t size, uint8_t fill = 0x5A);

}  // namespace testing_support::rdp_server
