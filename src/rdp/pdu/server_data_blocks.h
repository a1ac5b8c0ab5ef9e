#pragma once
// The server settings data blocks read from the GCC Conference Create Response:
// core, security (with its certificate), network, message channel and
// multitransport data. Each block's Deserialize reads the data after its header.

#include <cstdint>
#include <optional>
#include <vector>

#include "rdp/wire/reader.h"

namespace rdp::pdu {

inline constexpr uint16_t kServerCoreDataType = 0x0C01;
inline constexpr uint16_t kServerSecurityDataType = 0x0C02;
inline constexpr uint16_t kServerNetworkDataType = 0x0C03;
inline constexpr uint16_t kServerMessageChannelDataType = 0x0C04;
inline constexpr uint16_t kServerMultitransportChannelDataType = 0x0C08;

// A block whose length cannot hold its own header.
extern const core::Error ErrBadBlockLength;

struct ServerCoreData {
  uint32_t Version = 0;
  uint32_t ClientRequestedProtocols = 0;
  uint32_t EarlyCapabilityFlags = 0;
  uint16_t DataLen = 0;  // the block length minus its header

  // Reads as many of the three fields as DataLen announces.
  core::Status Deserialize(wire::Reader& r);
};

struct RSAPublicKey {
  uint32_t Magic = 0;
  uint32_t KeyLen = 0;
  uint32_t BitLen = 0;
  uint32_t DataLen = 0;
  uint32_t PubExp = 0;
  std::vector<uint8_t> Modulus;

  core::Status Deserialize(wire::Reader& r);
};

struct ServerProprietaryCertificate {
  uint32_t DwSigAlgId = 0;
  uint32_t DwKeyAlgId = 0;
  uint16_t PublicKeyBlobType = 0;
  uint16_t PublicKeyBlobLen = 0;
  RSAPublicKey PublicKeyBlob;
  uint16_t SignatureBlobType = 0;
  uint16_t SignatureBlobLen = 0;
  std::vector<uint8_t> SignatureBlob;

  core::Status Deserialize(wire::Reader& r);
};

struct ServerCertificate {
  uint32_t DwVersion = 0;
  ServerProprietaryCertificate ProprietaryCert;
  std::vector<uint8_t> X509Cert;  // kept whole, not parsed
  uint32_t ServerCertLen = 0;     // set by the caller before Deserialize

  core::Status Deserialize(wire::Reader& r);
};

struct ServerSecurityData {
  uint32_t EncryptionMethod = 0;
  uint32_t EncryptionLevel = 0;
  uint32_t ServerRandomLen = 0;
  uint32_t ServerCertLen = 0;
  std::vector<uint8_t> ServerRandom;
  pdu::ServerCertificate ServerCertificate;

  // With method and level both 0 (TLS in use) nothing follows them.
  core::Status Deserialize(wire::Reader& r);
};

struct ServerNetworkData {
  uint16_t MCSChannelId = 0;
  uint16_t ChannelCount = 0;
  std::vector<uint16_t> ChannelIdArray;

  core::Status Deserialize(wire::Reader& r);
};

struct ServerMessageChannelData {
  uint16_t MCSChannelID = 0;

  core::Status Deserialize(wire::Reader& r);
};

struct ServerMultitransportChannelData {
  uint32_t Flags = 0;

  core::Status Deserialize(wire::Reader& r);
};

// One slot per server block kind, empty until that block is read.
struct ServerUserData {
  std::optional<pdu::ServerCoreData> ServerCoreData;
  std::optional<pdu::ServerSecurityData> ServerSecurityData;
  std::optional<pdu::ServerNetworkData> ServerNetworkData;
  std::optional<pdu::ServerMessageChannelData> ServerMessageChannelData;
  std::optional<pdu::ServerMultitransportChannelData> ServerMultitransportChannelData;

  // Reads blocks until the data ends at a block boundary. Each block is read
  // within its declared length, and reading resumes at its declared end.
  core::Status Deserialize(wire::Reader& r);
};

}  // namespace rdp::pdu
