/*
 * Builds the client's Confirm Active PDU. NewClientConfirmActive fills in the share id, the
 * sender's MCS user id, the source descriptor and the fixed list of capability sets; only the
 * bitmap set takes the desktop size. Serialize concatenates the serialized sets first, so that
 * both length fields are known before the header is written.
 */
#include "rdp/pdu/confirm_active.h"

#include <string_view>

#include "rdp/pdu/finalization.h"

namespace rdp::pdu {

namespace {

constexpr std::string_view kSourceDescriptor = "lumenview";

// Control header (6), share id (4), originator id (2), the two length fields
// (2 each), number of sets (2) and pad (2).
constexpr size_t kFixedSize = 20;

std::vector<CapabilitySet> clientCapabilitySets(uint16_t desktopWidth, uint16_t desktopHeight) {
  BitmapCapabilitySet bitmap;
  bitmap.DesktopWidth = desktopWidth;
  bitmap.DesktopHeight = desktopHeight;
  // The sets are written in this order, and Serialize reports their count from the vector's size.
  return {
      CapabilitySet::Of(GeneralCapabilitySet{}),
      CapabilitySet::Of(bitmap),
      CapabilitySet::Of(OrderCapabilitySet{}),
      CapabilitySet::Of(BitmapCacheCapabilitySetRev1{}),
      CapabilitySet::Of(PointerCapabilitySet{}),
      CapabilitySet::Of(InputCapabilitySet{}),
      CapabilitySet::Of(BrushCapabilitySet{}),
      CapabilitySet::Of(GlyphCacheCapabilitySet{}),
      CapabilitySet::Of(OffscreenBitmapCacheCapabilitySet{}),
      CapabilitySet::Of(VirtualChannelCapabilitySet{}),
      CapabilitySet::Of(SoundCapabilitySet{}),
      CapabilitySet::Of(MultifragmentUpdateCapabilitySet{}),
  };
}

}  // namespace

ClientConfirmActive NewClientConfirmActive(uint32_t shareID, uint16_t userID, uint16_t desktopWidth,
                                           uint16_t desktopHeight) {
  ClientConfirmActive confirm;
  confirm.ShareControlHeader.PDUType = Type::ConfirmActive;
  confirm.ShareControlHeader.PDUSource = userID;
  confirm.ShareID = shareID;
  confirm.SourceDescriptor.assign(kSourceDescriptor.begin(), kSourceDescriptor.end());
  confirm.CapabilitySets = clientCapabilitySets(desktopWidth, desktopHeight);
  return confirm;
}

std::vector<uint8_t> ClientConfirmActive::Serialize() const {
  wire::Writer combined;
  for (const auto& set : CapabilitySets) combined.Bytes(set.Serialize());

  // A copy, so Serialize stays const and always writes the ConfirmActive type, whatever the stored
  // header holds.
  pdu::ShareControlHeader header = ShareControlHeader;
  header.PDUType = Type::ConfirmActive;
  // Example: with the 9-byte descriptor "lumenview" and 300 bytes of sets, TotalLength is 20 + 9 +
  // 300 = 329.
  header.TotalLength = static_cast<uint16_t>(kFixedSize + SourceDescriptor.size() + combined.Size());

  wire::Writer w;
  header.Serialize(w);
  w.u32le(ShareID);
  w.u16le(kServerChannelID);  // originator id
  w.u16le(static_cast<uint16_t>(SourceDescriptor.size()));
  // The combined length also covers the set-count and pad fields that come before the sets, hence
  // the extra 4.
  w.u16le(static_cast<uint16_t>(combined.Size() + 4));
  w.Bytes(SourceDescriptor);
  w.u16le(static_cast<uint16_t>(CapabilitySets.size()));
  w.u16le(0);  // pad
  w.Bytes(combined.Data());
  return w.Take();
}

}  // namespace rdp::pdu
