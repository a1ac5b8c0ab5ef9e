/*
 * Each record pairs a static kType with the fields its Serialize writes in wire order.
 * CapabilitySet::Of stamps kType into the set header, and CapabilitySet::Serialize writes the body
 * only when that header type still equals kType. The records hold plain values and have no
 * readers. CacheDefinition and the three Gdip groupings carry no kType because they appear only as
 * members of other records.
 */
#pragma once
// The bodies of the capability sets the codec can write, one record per set
// type. Each record's defaults are what the client announces: a 16-bit-colour,
// bitmap-only session without drawing orders or caches, with fast-path output
// and scan-code and mouse input. Fields absent from a record are constants of
// its writer. All integers are little-endian.

#include <array>
#include <cstdint>

#include "rdp/wire/writer.h"

namespace rdp::pdu {

struct GeneralCapabilitySet {
  static constexpr uint16_t kType = 1;
  uint16_t OSMajorType = 8;
  uint16_t OSMinorType = 0;
  // Fast-path output, long credentials, no bitmap compression header.
  uint16_t ExtraFlags = 0x0405;
  uint8_t RefreshRectSupport = 0;
  uint8_t SuppressOutputSupport = 0;
  void Serialize(wire::Writer& w) const;
};

struct BitmapCapabilitySet {
  static constexpr uint16_t kType = 2;
  uint16_t PreferredBitsPerPixel = 24;
  uint16_t Receive1BitPerPixel = 1;
  uint16_t Receive4BitsPerPixel = 1;
  uint16_t Receive8BitsPerPixel = 1;
  // Zero unless the caller sets them; written as is.
  uint16_t DesktopWidth = 0;
  uint16_t DesktopHeight = 0;
  uint16_t DesktopResizeFlag = 0;
  uint8_t DrawingFlags = 0;
  void Serialize(wire::Writer& w) const;
};

struct OrderCapabilitySet {
  static constexpr uint16_t kType = 3;
  // Negotiate order support, zero bounds deltas support.
  uint16_t OrderFlags = 0x000A;
  // All zero: the client draws no orders, only bitmaps.
  std::array<uint8_t, 32> OrderSupport{};
  uint16_t textFlags = 0;
  uint16_t OrderSupportExFlags = 0;
  uint32_t DesktopSaveSize = 230400;
  uint16_t textANSICodePage = 0;
  void Serialize(wire::Writer& w) const;
};

struct BitmapCacheCapabilitySetRev1 {
  static constexpr uint16_t kType = 4;
  uint16_t Cache0Entries = 0;
  uint16_t Cache0MaximumCellSize = 0;
  uint16_t Cache1Entries = 0;
  uint16_t Cache1MaximumCellSize = 0;
  uint16_t Cache2Entries = 0;
  uint16_t Cache2MaximumCellSize = 0;
  void Serialize(wire::Writer& w) const;
};

struct ControlCapabilitySet {
  static constexpr uint16_t kType = 5;
  void Serialize(wire::Writer& w) const;
};

struct WindowActivationCapabilitySet {
  static constexpr uint16_t kType = 7;
  void Serialize(wire::Writer& w) const;
};

struct PointerCapabilitySet {
  static constexpr uint16_t kType = 8;
  uint16_t ColorPointerFlag = 1;
  uint16_t ColorPointerCacheSize = 0;
  // Lets the server send new-pointer (indices 0 to 24) and cached-pointer updates.
  uint16_t PointerCacheSize = 25;
  void Serialize(wire::Writer& w) const;
};

struct ShareCapabilitySet {
  static constexpr uint16_t kType = 9;
  void Serialize(wire::Writer& w) const;
};

struct ColorCacheCapabilitySet {
  static constexpr uint16_t kType = 10;
  uint16_t ColorTableCacheSize = 0;
  void Serialize(wire::Writer& w) const;
};

struct SoundCapabilitySet {
  static constexpr uint16_t kType = 12;
  uint16_t SoundFlags = 0;
  void Serialize(wire::Writer& w) const;
};

struct InputCapabilitySet {
  static constexpr uint16_t kType = 13;
  // Scan codes, extended mouse, Unicode, fast-path input 2.
  uint16_t InputFlags = 0x0035;
  uint32_t KeyboardLayout = 0x00000409;
  uint32_t KeyboardType = 4;
  uint32_t KeyboardSubType = 0;
  uint32_t KeyboardFunctionKey = 12;
  // Left zeroed, this is written as 64 zero bytes.
  std::array<uint8_t, 64> ImeFileName{};
  void Serialize(wire::Writer& w) const;
};

struct FontCapabilitySet {
  static constexpr uint16_t kType = 14;
  uint16_t fontSupportFlags = 0;
  void Serialize(wire::Writer& w) const;
};

struct BrushCapabilitySet {
  static constexpr uint16_t kType = 15;
  uint32_t BrushSupportLevel = 0;
  void Serialize(wire::Writer& w) const;
};

// One entries and maximum-cell-size pair, 4 bytes on the wire.
struct CacheDefinition {
  uint16_t CacheEntries = 0;
  uint16_t CacheMaximumCellSize = 0;
};

struct GlyphCacheCapabilitySet {
  static constexpr uint16_t kType = 16;
  // The fixed size of ten entries is what the writer emits, whether or not the entries are used.
  std::array<CacheDefinition, 10> GlyphCache{};
  uint32_t FragCache = 0;
  uint16_t GlyphSupportLevel = 0;
  void Serialize(wire::Writer& w) const;
};

struct OffscreenBitmapCacheCapabilitySet {
  static constexpr uint16_t kType = 17;
  uint32_t OffscreenSupportLevel = 0;
  uint16_t OffscreenCacheSize = 0;
  uint16_t OffscreenCacheEntries = 0;
  void Serialize(wire::Writer& w) const;
};

struct BitmapCacheCapabilitySetRev2 {
  static constexpr uint16_t kType = 19;
  uint16_t CacheFlags = 0;
  // Written as a byte, but it does not limit how many cell-info words follow.
  uint8_t NumCellCaches = 0;
  uint32_t BitmapCache0CellInfo = 0;
  uint32_t BitmapCache1CellInfo = 0;
  uint32_t BitmapCache2CellInfo = 0;
  uint32_t BitmapCache3CellInfo = 0;
  uint32_t BitmapCache4CellInfo = 0;
  void Serialize(wire::Writer& w) const;
};

struct VirtualChannelCapabilitySet {
  static constexpr uint16_t kType = 20;
  uint32_t Flags = 0;
  uint32_t VCChunkSize = 0;
  void Serialize(wire::Writer& w) const;
};

struct DrawNineGridCacheCapabilitySet {
  static constexpr uint16_t kType = 21;
  uint32_t drawNineGridSupportLevel = 0;
  uint16_t drawNineGridCacheSize = 0;
  uint16_t drawNineGridCacheEntries = 0;
  void Serialize(wire::Writer& w) const;
};

struct GdipCacheEntries {
  uint16_t GdipGraphicsCacheEntries = 0;
  uint16_t GdipBrushCacheEntries = 0;
  uint16_t GdipPenCacheEntries = 0;
  uint16_t GdipImageCacheEntries = 0;
  uint16_t GdipImageAttributesCacheEntries = 0;
};

struct GdipCacheChunkSize {
  uint16_t GdipGraphicsCacheChunkSize = 0;
  uint16_t GdipObjectBrushCacheChunkSize = 0;
  uint16_t GdipObjectPenCacheChunkSize = 0;
  uint16_t GdipObjectImageAttributesCacheChunkSize = 0;
};

struct GdipImageCacheProperties {
  uint16_t GdipObjectImageCacheChunkSize = 0;
  uint16_t GdipObjectImageCacheTotalSize = 0;
  uint16_t GdipObjectImageCacheMaxSize = 0;
};

struct DrawGDIPlusCapabilitySet {
  static constexpr uint16_t kType = 22;
  uint32_t drawGDIPlusSupportLevel = 0;
  uint32_t GdipVersion = 0;
  uint32_t drawGdiplusCacheLevel = 0;
  pdu::GdipCacheEntries GdipCacheEntries;
  pdu::GdipCacheChunkSize GdipCacheChunkSize;
  pdu::GdipImageCacheProperties GdipImageCacheProperties;
  void Serialize(wire::Writer& w) const;
};

struct RailCapabilitySet {
  static constexpr uint16_t kType = 23;
  uint32_t RailSupportLevel = 0;
  void Serialize(wire::Writer& w) const;
};

struct WindowListCapabilitySet {
  static constexpr uint16_t kType = 24;
  uint32_t WndSupportLevel = 0;
  uint8_t NumIconCaches = 0;
  uint16_t NumIconCacheEntries = 0;
  void Serialize(wire::Writer& w) const;
};

struct MultifragmentUpdateCapabilitySet {
  static constexpr uint16_t kType = 26;
  uint32_t MaxRequestSize = 0;
  void Serialize(wire::Writer& w) const;
};

}  // namespace rdp::pdu
