#pragma once
// The client settings data blocks sent in the GCC Conference Create Request:
// core, security and network data. Every block starts with its type and its
// whole length (2 bytes each); all fields are little-endian.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "rdp/wire/writer.h"

namespace rdp::pdu {

inline constexpr uint16_t kClientCoreDataType = 0xC001;
inline constexpr uint16_t kClientSecurityDataType = 0xC002;
inline constexpr uint16_t kClientNetworkDataType = 0xC003;

struct ClientCoreData {
  static constexpr uint16_t kLength = 216;

  uint32_t Version = 0x00080004;
  uint16_t DesktopWidth = 0;
  uint16_t DesktopHeight = 0;
  uint16_t ColorDepth = 0xCA01;  // 8 bits per pixel
  uint16_t SASSequence = 0xAA03;
  uint32_t KeyboardLayout = 0x00000409;  // US English
  uint32_t ClientBuild = 3790;
  std::array<uint8_t, 32> ClientName{};  // UTF-16LE, zero-filled
  uint32_t KeyboardType = 4;             // IBM enhanced 101/102-key
  uint32_t KeyboardSubType = 0;
  uint32_t KeyboardFunctionKey = 12;
  std::array<uint8_t, 64> ImeFileName{};
  uint16_t PostBeta2ColorDepth = 0xCA03;  // 16 bits per pixel, 5-6-5
  uint16_t ClientProductId = 1;
  uint32_t SerialNumber = 0;
  uint16_t HighColorDepth = 16;
  uint16_t SupportedColorDepths = 0x0002;  // 16 bits per pixel only
  uint16_t EarlyCapabilityFlags = 0x0001;  // error info PDU supported
  std::array<uint8_t, 64> ClientDigProductId{};
  uint8_t ConnectionType = 0;
  uint8_t Pad1octet = 0;
  uint32_t ServerSelectedProtocol = 0;

  void Serialize(wire::Writer& w) const;
};

// The client offers no standard RDP encryption.
struct ClientSecurityData {
  static constexpr uint16_t kLength = 12;

  uint32_t EncryptionMethods = 0;
  uint32_t ExtEncryptionMethods = 0;

  void Serialize(wire::Writer& w) const;
};

struct ChannelDefinitionStructure {
  std::array<uint8_t, 8> Name{};  // the first 8 bytes of the name, zero-filled
  uint32_t Options = 0;

  // No header of its own.
  void Serialize(wire::Writer& w) const;
};

struct ClientNetworkData {
  uint32_t ChannelCount = 0;
  std::vector<ChannelDefinitionStructure> ChannelDefArray;

  void Serialize(wire::Writer& w) const;
};

struct ClientUserDataSet {
  pdu::ClientCoreData ClientCoreData;
  pdu::ClientSecurityData ClientSecurityData;
  pdu::ClientNetworkData ClientNetworkData;

  // Core, security and network block, concatenated.
  std::vector<uint8_t> Serialize() const;
};

// The core block this client sends for the requested protocol and desktop size.
ClientCoreData newClientCoreData(uint32_t selectedProtocol, uint16_t width, uint16_t height);

// All three client blocks, with one channel definition per name in order.
ClientUserDataSet NewClientUserDataSet(uint32_t selectedProtocol, uint16_t width, uint16_t height,
                                       const std::vector<std::string>& channelNames);

}  // namespace rdp::pdu
