/*
 * Writes each capability set's body as little-endian fields in wire order. Record fields are mixed
 * with constants for the items the record does not carry. No writer emits the set's type and
 * length header; CapabilitySet::Serialize adds it and derives the length from the bytes written
 * here. Nothing in this file reads a body back.
 */
#include "rdp/pdu/capability_bodies.h"

namespace rdp::pdu {

void GeneralCapabilitySet::Serialize(wire::Writer& w) const {
  w.u16le(OSMajorType);
  w.u16le(OSMinorType);
  // The protocol version is a constant, independent of the record's OS fields.
  w.u16le(0x0200);  // protocol version
  w.u16le(0);       // pad
  w.u16le(0);       // general compression types
  w.u16le(ExtraFlags);
  w.u16le(0);  // update capability flag
  w.u16le(0);  // remote unshare flag
  w.u16le(0);  // general compression level
  // The body ends on two single bytes: nine u16 plus two u8 make 20 bytes, so the set length is
  // 24.
  w.u8(RefreshRectSupport);
  w.u8(SuppressOutputSupport);
}

void BitmapCapabilitySet::Serialize(wire::Writer& w) const {
  w.u16le(PreferredBitsPerPixel);
  w.u16le(Receive1BitPerPixel);
  w.u16le(Receive4BitsPerPixel);
  w.u16le(Receive8BitsPerPixel);
  w.u16le(DesktopWidth);
  w.u16le(DesktopHeight);
  w.u16le(0);  // pad
  w.u16le(DesktopResizeFlag);
  // Bitmap compression and multiple-rectangle support are always announced as 1 because the record
  // has no fields for them.
  w.u16le(1);  // bitmap compression flag
  w.u8(0);     // high colour flags
  w.u8(DrawingFlags);
  w.u16le(1);  // multiple rectangle support
  // This body totals 24 bytes, a 28-byte set.
  w.u16le(0);  // pad
}

void OrderCapabilitySet::Serialize(wire::Writer& w) const {
  w.Zeros(16);  // terminal descriptor
  w.u32le(0);   // pad
  w.u16le(1);   // desktop save X granularity
  w.u16le(20);  // desktop save Y granularity
  w.u16le(0);   // pad
  w.u16le(1);   // maximum order level
  w.u16le(0);   // number of fonts
  w.u16le(OrderFlags);
  // All 32 support bytes are written as is, one per order index.
  w.Bytes(OrderSupport);
  w.u16le(textFlags);
  w.u16le(OrderSupportExFlags);
  w.u32le(0);  // pad
  w.u32le(DesktopSaveSize);
  w.u32le(0);  // pad
  w.u16le(textANSICodePage);
  // This body totals 84 bytes, an 88-byte set.
  w.u16le(0);  // pad
}

void BitmapCacheCapabilitySetRev1::Serialize(wire::Writer& w) const {
  // The first 24 bytes are always zero; the record holds only the three cache pairs that follow.
  w.Zeros(24);
  w.u16le(Cache0Entries);
  w.u16le(Cache0MaximumCellSize);
  w.u16le(Cache1Entries);
  w.u16le(Cache1MaximumCellSize);
  w.u16le(Cache2Entries);
  w.u16le(Cache2MaximumCellSize);
}

void ControlCapabilitySet::Serialize(wire::Writer& w) const {
  w.u16le(0);  // control flags
  w.u16le(0);  // remote detach flag
  // These writers take no record fields, so every Control set, and likewise every Window
  // Activation set, is the same 8 bytes.
  w.u16le(2);  // control interest
  w.u16le(2);  // detach interest
}

void WindowActivationCapabilitySet::Serialize(wire::Writer& w) const {
  w.u16le(0);  // help key flag
  w.u16le(0);  // help key index flag
  w.u16le(0);  // help extended key flag
  w.u16le(0);  // window manager key flag
}

void PointerCapabilitySet::Serialize(wire::Writer& w) const {
  w.u16le(ColorPointerFlag);
  w.u16le(ColorPointerCacheSize);
  w.u16le(PointerCacheSize);
}

void ShareCapabilitySet::Serialize(wire::Writer& w) const {
  w.u16le(0);  // node id
  w.u16le(0);  // pad
}

void ColorCacheCapabilitySet::Serialize(wire::Writer& w) const {
  w.u16le(ColorTableCacheSize);
  w.u16le(0);  // pad
}

void SoundCapabilitySet::Serialize(wire::Writer& w) const {
  w.u16le(SoundFlags);
  w.u16le(0);  // pad
}

void InputCapabilitySet::Serialize(wire::Writer& w) const {
  w.u16le(InputFlags);
  w.u16le(0);  // pad
  w.u32le(KeyboardLayout);
  w.u32le(KeyboardType);
  w.u32le(KeyboardSubType);
  w.u32le(KeyboardFunctionKey);
  // The 64 IME bytes end the body at 84 bytes.
  w.Bytes(ImeFileName);
}

void FontCapabilitySet::Serialize(wire::Writer& w) const {
  w.u16le(fontSupportFlags);
  w.u16le(0);  // pad
}

void BrushCapabilitySet::Serialize(wire::Writer& w) const { w.u32le(BrushSupportLevel); }

void GlyphCacheCapabilitySet::Serialize(wire::Writer& w) const {
  // All ten pairs are written in array order, unused zero ones included (40 bytes), bringing the
  // body to 48.
  for (const auto& cache : GlyphCache) {
    w.u16le(cache.CacheEntries);
    w.u16le(cache.CacheMaximumCellSize);
  }
  w.u32le(FragCache);
  w.u16le(GlyphSupportLevel);
  w.u16le(0);  // pad
}

void OffscreenBitmapCacheCapabilitySet::Serialize(wire::Writer& w) const {
  w.u32le(OffscreenSupportLevel);
  w.u16le(OffscreenCacheSize);
  w.u16le(OffscreenCacheEntries);
}

void BitmapCacheCapabilitySetRev2::Serialize(wire::Writer& w) const {
  w.u16le(CacheFlags);
  w.u8(0);  // pad
  // The count is written, but all five cell-info words and 12 zero bytes always follow, so the
  // body is 36 bytes whatever the count says.
  w.u8(NumCellCaches);
  w.u32le(BitmapCache0CellInfo);
  w.u32le(BitmapCache1CellInfo);
  w.u32le(BitmapCache2CellInfo);
  w.u32le(BitmapCache3CellInfo);
  w.u32le(BitmapCache4CellInfo);
  w.Zeros(12);
}

void VirtualChannelCapabilitySet::Serialize(wire::Writer& w) const {
  w.u32le(Flags);
  w.u32le(VCChunkSize);
}

void DrawNineGridCacheCapabilitySet::Serialize(wire::Writer& w) const {
  w.u32le(drawNineGridSupportLevel);
  w.u16le(drawNineGridCacheSize);
  w.u16le(drawNineGridCacheEntries);
}

void DrawGDIPlusCapabilitySet::Serialize(wire::Writer& w) const {
  w.u32le(drawGDIPlusSupportLevel);
  w.u32le(GdipVersion);
  w.u32le(drawGdiplusCacheLevel);
  w.u16le(GdipCacheEntries.GdipGraphicsCacheEntries);
  w.u16le(GdipCacheEntries.GdipBrushCacheEntries);
  w.u16le(GdipCacheEntries.GdipPenCacheEntries);
  w.u16le(GdipCacheEntries.GdipImageCacheEntries);
  w.u16le(GdipCacheEntries.GdipImageAttributesCacheEntries);
  w.u16le(GdipCacheChunkSize.GdipGraphicsCacheChunkSize);
  w.u16le(GdipCacheChunkSize.GdipObjectBrushCacheChunkSize);
  w.u16le(GdipCacheChunkSize.GdipObjectPenCacheChunkSize);
  w.u16le(GdipCacheChunkSize.GdipObjectImageAttributesCacheChunkSize);
  w.u16le(GdipImageCacheProperties.GdipObjectImageCacheChunkSize);
  w.u16le(GdipImageCacheProperties.GdipObjectImageCacheTotalSize);
  // Five entry counts, four chunk sizes and three image properties follow the three u32s, giving a
  // 36-byte body.
  w.u16le(GdipImageCacheProperties.GdipObjectImageCacheMaxSize);
}

void RailCapabilitySet::Serialize(wire::Writer& w) const { w.u32le(RailSupportLevel); }

void WindowListCapabilitySet::Serialize(wire::Writer& w) const {
  w.u32le(WndSupportLevel);
  w.u8(NumIconCaches);
  // A one-byte count between wider fields makes this body 7 bytes, an odd-length 11-byte set.
  w.u16le(NumIconCacheEntries);
}

void MultifragmentUpdateCapabilitySet::Serialize(wire::Writer& w) const { w.u32le(MaxRequestSize); }

}  // namespace rdp::pdu
