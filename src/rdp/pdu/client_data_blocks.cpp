/*
 * Builds the client data blocks carried in the Connect-Initial: core, security and network, each
 * with its own type and length header. ClientUserDataSet::Serialize concatenates them in that
 * order. NewClientUserDataSet fills in the desktop size, selected protocol, client name and one
 * channel definition per given name; everything else keeps its declared default.
 */
#include "rdp/pdu/client_data_blocks.h"

#include <algorithm>

#include "rdp/utf16/utf16.h"

namespace rdp::pdu {

namespace {

constexpr std::string_view kClientName = "lumenview";
constexpr size_t kChannelDefinitionSize = 12;
constexpr size_t kBlockHeaderSize = 4;

// The length passed in includes this 4-byte header and is truncated to 16 bits.
void writeHeader(wire::Writer& w, uint16_t type, size_t length) {
  w.u16le(type);
  w.u16le(static_cast<uint16_t>(length));
}

}  // namespace

void ClientCoreData::Serialize(wire::Writer& w) const {
  // The header length is the fixed kLength, not a count of the bytes written, so the field writes
  // below must add up to it.
  writeHeader(w, kClientCoreDataType, kLength);
  w.u32le(Version);
  w.u16le(DesktopWidth);
  w.u16le(DesktopHeight);
  w.u16le(ColorDepth);
  w.u16le(SASSequence);
  w.u32le(KeyboardLayout);
  w.u32le(ClientBuild);
  w.Bytes(ClientName);
  w.u32le(KeyboardType);
  w.u32le(KeyboardSubType);
  w.u32le(KeyboardFunctionKey);
  w.Bytes(ImeFileName);
  w.u16le(PostBeta2ColorDepth);
  w.u16le(ClientProductId);
  w.u32le(SerialNumber);
  w.u16le(HighColorDepth);
  w.u16le(SupportedColorDepths);
  w.u16le(EarlyCapabilityFlags);
  w.Bytes(ClientDigProductId);
  w.u8(ConnectionType);
  w.u8(Pad1octet);
  w.u32le(ServerSelectedProtocol);
}

void ClientSecurityData::Serialize(wire::Writer& w) const {
  writeHeader(w, kClientSecurityDataType, kLength);
  w.u32le(EncryptionMethods);
  w.u32le(ExtEncryptionMethods);
}

void ChannelDefinitionStructure::Serialize(wire::Writer& w) const {
  w.Bytes(Name);
  w.u32le(Options);
}

void ClientNetworkData::Serialize(wire::Writer& w) const {
  // The length comes from ChannelDefArray, while the count comes from ChannelCount. For example,
  // two channels give 4 + 4 + 24 = 32. NewClientUserDataSet sets both from the same list.
  writeHeader(w, kClientNetworkDataType, kBlockHeaderSize + 4 + kChannelDefinitionSize * ChannelDefArray.size());
  w.u32le(ChannelCount);
  for (const auto& channel : ChannelDefArray) channel.Serialize(w);
}

std::vector<uint8_t> ClientUserDataSet::Serialize() const {
  wire::Writer w;
  ClientCoreData.Serialize(w);
  ClientSecurityData.Serialize(w);
  ClientNetworkData.Serialize(w);
  return w.Take();
}

ClientCoreData newClientCoreData(uint32_t selectedProtocol, uint16_t width, uint16_t height) {
  ClientCoreData core;
  core.DesktopWidth = width;
  core.DesktopHeight = height;
  core.ServerSelectedProtocol = selectedProtocol;
  auto name = utf16::Encode(kClientName);
  // At most ClientName.size() encoded units are copied; a longer name is cut, and a shorter one
  // leaves the remaining elements at their initial values.
  std::copy_n(name.begin(), std::min(name.size(), core.ClientName.size()), core.ClientName.begin());
  return core;
}

ClientUserDataSet NewClientUserDataSet(uint32_t selectedProtocol, uint16_t width, uint16_t height,
                                       const std::vector<std::string>& channelNames) {
  ClientUserDataSet set;
  set.ClientCoreData = newClientCoreData(selectedProtocol, width, height);
  set.ClientNetworkData.ChannelCount = static_cast<uint32_t>(channelNames.size());
  for (const auto& name : channelNames) {
    ChannelDefinitionStructure channel;
    // Name bytes are copied raw and cut at Name.size(); unused trailing elements keep their
    // initial values.
    std::copy_n(name.begin(), std::min(name.size(), channel.Name.size()), channel.Name.begin());
    set.ClientNetworkData.ChannelDefArray.push_back(channel);
  }
  return set;
}

}  // namespace rdp::pdu
