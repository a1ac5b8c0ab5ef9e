#pragma once
// One capability set: its type code and the body record that type names. On
// the wire: type (2), length of the whole set (2), body. The server's sets are
// read as their type only; the client's are written from their body records.

#include <cstdint>
#include <variant>
#include <vector>

#include "rdp/pdu/capability_bodies.h"
#include "rdp/wire/reader.h"

namespace rdp::pdu {

struct CapabilitySet {
  using Bodies =
      std::variant<std::monostate, GeneralCapabilitySet, BitmapCapabilitySet, OrderCapabilitySet,
                   BitmapCacheCapabilitySetRev1, ControlCapabilitySet, WindowActivationCapabilitySet,
                   PointerCapabilitySet, ShareCapabilitySet, ColorCacheCapabilitySet,
                   SoundCapabilitySet, InputCapabilitySet, FontCapabilitySet, BrushCapabilitySet,
                   GlyphCacheCapabilitySet, OffscreenBitmapCacheCapabilitySet,
                   BitmapCacheCapabilitySetRev2, VirtualChannelCapabilitySet,
                   DrawNineGridCacheCapabilitySet, DrawGDIPlusCapabilitySet, RailCapabilitySet,
                   WindowListCapabilitySet, MultifragmentUpdateCapabilitySet>;

  static constexpr size_t kHeaderSize = 4;

  uint16_t CapabilitySetType = 0;
  Bodies Body;

  // A set whose type is the body's own.
  template <class T>
  static CapabilitySet Of(T body) {
    return CapabilitySet{T::kType, Bodies(std::move(body))};
  }

  // The header and the body; a set whose body is absent or of another type than
  // CapabilitySetType is written as the bare header, length 4.
  std::vector<uint8_t> Serialize() const;
  // Reads the type and skips the body. Fails when the length field is below the
  // header's own 4 bytes or names more bytes than remain.
  core::Status DeserializeQuick(wire::Reader& r);
};

}  // namespace rdp::pdu
