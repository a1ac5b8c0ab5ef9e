/*
 * Parses the server's GCC user data: a run of blocks, each a 2-byte type and a 2-byte length that
 * includes those 4 header bytes. ServerUserData::Deserialize hands each block's payload to its
 * parser through a sub-reader, so a parser reads no further than its own block. Each result goes
 * into the optional slot for its type, and a later block of the same type replaces an earlier one.
 * The security block reads its certificate the same way, within a sub-reader of the announced
 * certificate length.
 */
#include "rdp/pdu/server_data_blocks.h"

#include <fmt/format.h>

namespace rdp::pdu {

const core::Error ErrBadBlockLength = core::Error::Sentinel("bad data block length");

namespace {

constexpr uint16_t kBlockHeaderSize = 4;
constexpr uint32_t kProprietaryCertificate = 0x00000001;  // bit 0 of DwVersion

bool isServerBlockType(uint16_t type) {
  switch (type) {
    case kServerCoreDataType:
    case kServerSecurityDataType:
    case kServerNetworkDataType:
    case kServerMessageChannelDataType:
    case kServerMultitransportChannelDataType:
      return true;
    default:
      return false;
  }
}

std::vector<uint8_t> copyBytes(std::span<const uint8_t> bytes) { return {bytes.begin(), bytes.end()}; }

template <class Block>
core::Status readBlock(wire::Reader& data, std::optional<Block>& slot) {
  Block block;
  TRY_VOID(block.Deserialize(data));
  // The slot changes only when the block has parsed completely.
  slot = std::move(block);
  return core::Ok();
}

}  // namespace

core::Status ServerCoreData::Deserialize(wire::Reader& r) {
  Version = TRY(r.u32le());
  // DataLen is the payload size: 4 reads only Version, 8 adds ClientRequestedProtocols, and any
  // other value also reads EarlyCapabilityFlags; a 16-byte block gives DataLen 12 and all three
  // fields.
  if (DataLen != 4) {
    ClientRequestedProtocols = TRY(r.u32le());
    if (DataLen != 8) EarlyCapabilityFlags = TRY(r.u32le());
  }
  return core::Ok();
}

core::Status RSAPublicKey::Deserialize(wire::Reader& r) {
  Magic = TRY(r.u32le());
  KeyLen = TRY(r.u32le());
  BitLen = TRY(r.u32le());
  DataLen = TRY(r.u32le());
  PubExp = TRY(r.u32le());
  Modulus = copyBytes(TRY(r.Bytes(KeyLen)));
  return core::Ok();
}

core::Status ServerProprietaryCertificate::Deserialize(wire::Reader& r) {
  DwSigAlgId = TRY(r.u32le());
  DwKeyAlgId = TRY(r.u32le());
  PublicKeyBlobType = TRY(r.u16le());
  PublicKeyBlobLen = TRY(r.u16le());
  TRY_VOID(PublicKeyBlob.Deserialize(r));
  SignatureBlobType = TRY(r.u16le());
  SignatureBlobLen = TRY(r.u16le());
  SignatureBlob = copyBytes(TRY(r.Bytes(SignatureBlobLen)));
  return core::Ok();
}

core::Status ServerCertificate::Deserialize(wire::Reader& r) {
  DwVersion = TRY(r.u32le());
  // Bit 0 selects the proprietary layout; otherwise the rest of the certificate is kept as raw
  // bytes in X509Cert.
  if (DwVersion & kProprietaryCertificate) return ProprietaryCert.Deserialize(r);
  // The length counts DwVersion too; a shorter one cannot describe a certificate.
  if (ServerCertLen < 4) return core::Fail(wire::ErrShortRead);
  // For ServerCertLen 100, this copies the 96 bytes after DwVersion.
  X509Cert = copyBytes(TRY(r.Bytes(ServerCertLen - 4)));
  return core::Ok();
}

core::Status ServerSecurityData::Deserialize(wire::Reader& r) {
  EncryptionMethod = TRY(r.u32le());
  EncryptionLevel = TRY(r.u32le());
  // Method and level both 0 mean no encryption, and the block ends there with no random and no
  // certificate.
  if (EncryptionMethod == 0 && EncryptionLevel == 0) return core::Ok();
  ServerRandomLen = TRY(r.u32le());
  ServerCertLen = TRY(r.u32le());
  ServerRandom = copyBytes(TRY(r.Bytes(ServerRandomLen)));
  if (ServerCertLen == 0) return core::Ok();
  // Set before parsing, because the X.509 branch of ServerCertificate::Deserialize needs it to
  // size its bytes.
  ServerCertificate.ServerCertLen = ServerCertLen;
  wire::Reader cert = TRY(r.Sub(ServerCertLen));
  return ServerCertificate.Deserialize(cert);
}

core::Status ServerNetworkData::Deserialize(wire::Reader& r) {
  MCSChannelId = TRY(r.u16le());
  ChannelCount = TRY(r.u16le());
  ChannelIdArray.clear();
  // Example: 3 channels take 6 bytes after the 4 fixed ones, and 2 padding bytes round the block
  // up to 12.
  for (uint16_t i = 0; i < ChannelCount; ++i) ChannelIdArray.push_back(TRY(r.u16le()));
  // An odd count is padded to a multiple of 4 bytes; the caller resumes at the
  // block's end, so padding the server left out does no harm.
  if (ChannelCount % 2 == 1 && r.Remaining() >= 2) TRY_VOID(r.Skip(2));
  return core::Ok();
}

core::Status ServerMessageChannelData::Deserialize(wire::Reader& r) {
  MCSChannelID = TRY(r.u16le());
  return core::Ok();
}

core::Status ServerMultitransportChannelData::Deserialize(wire::Reader& r) {
  Flags = TRY(r.u32le());
  return core::Ok();
}

core::Status ServerUserData::Deserialize(wire::Reader& r) {
  while (!r.Empty()) {
    uint16_t type = TRY(r.u16le());
    uint16_t length = TRY(r.u16le());
    // An unknown type fails the whole parse; the block is not skipped.
    if (!isServerBlockType(type)) return core::Fail("unknown header type");
    if (length < kBlockHeaderSize) {
      return core::Fail(
          core::Error::WrapText(fmt::format("{}: length={}", ErrBadBlockLength.Text(), length), ErrBadBlockLength));
    }
    // r resumes at the block's end, whatever the block's parser leaves unread.
    wire::Reader data = TRY(r.Sub(length - kBlockHeaderSize));
    switch (type) {
      case kServerCoreDataType: {
        pdu::ServerCoreData core;
        core.DataLen = static_cast<uint16_t>(length - kBlockHeaderSize);
        TRY_VOID(core.Deserialize(data));
        ServerCoreData = core;
        break;
      }
      case kServerSecurityDataType:
        TRY_VOID(readBlock(data, ServerSecurityData));
        break;
      case kServerNetworkDataType:
        TRY_VOID(readBlock(data, ServerNetworkData));
        break;
      case kServerMessageChannelDataType:
        TRY_VOID(readBlock(data, ServerMessageChannelData));
        break;
      case kServerMultitransportChannelDataType:
        TRY_VOID(readBlock(data, ServerMultitransportChannelData));
        break;
    }
  }
  return core::Ok();
}

}  // namespace rdp::pdu
