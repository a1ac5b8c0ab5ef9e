#pragma once
// The headers every slow-path PDU after licensing starts with: the share control
// header (6 bytes) and, on data PDUs, the share data header (18 bytes, control
// header included). All fields are little-endian.

#include <cstdint>

#include "rdp/wire/reader.h"
#include "rdp/wire/writer.h"

namespace rdp::pdu {

// The share control header's PDU type, protocol version bits (0x10) included.
struct Type {
  uint16_t value = 0;

  static const Type DemandActive;
  static const Type ConfirmActive;
  static const Type DeactivateAll;
  static const Type Data;

  bool IsDemandActive() const { return value == 0x11; }
  bool IsConfirmActive() const { return value == 0x13; }
  bool IsDeactivateAll() const { return value == 0x16; }
  bool IsData() const { return value == 0x17; }
  bool operator==(const Type&) const = default;
};
inline constexpr Type Type::DemandActive{0x11};
inline constexpr Type Type::ConfirmActive{0x13};
inline constexpr Type Type::DeactivateAll{0x16};
inline constexpr Type Type::Data{0x17};

// The share data header's PDU type 2: which data PDU this is.
struct Type2 {
  uint8_t value = 0;

  static const Type2 Update;
  static const Type2 Control;
  static const Type2 Pointer;
  static const Type2 Input;
  static const Type2 Synchronize;
  static const Type2 SaveSessionInfo;
  static const Type2 Fontlist;
  static const Type2 Fontmap;
  static const Type2 ErrorInfo;

  bool IsUpdate() const { return value == 2; }
  bool IsControl() const { return value == 20; }
  bool IsPointer() const { return value == 27; }
  bool IsInput() const { return value == 28; }
  bool IsSynchronize() const { return value == 31; }
  bool IsSaveSessionInfo() const { return value == 38; }
  bool IsFontlist() const { return value == 39; }
  bool IsFontmap() const { return value == 40; }
  bool IsErrorInfo() const { return value == 47; }
  bool operator==(const Type2&) const = default;
};
inline constexpr Type2 Type2::Update{2};
inline constexpr Type2 Type2::Control{20};
inline constexpr Type2 Type2::Pointer{27};
inline constexpr Type2 Type2::Input{28};
inline constexpr Type2 Type2::Synchronize{31};
inline constexpr Type2 Type2::SaveSessionInfo{38};
inline constexpr Type2 Type2::Fontlist{39};
inline constexpr Type2 Type2::Fontmap{40};
inline constexpr Type2 Type2::ErrorInfo{47};

struct ShareControlHeader {
  static constexpr size_t kSize = 6;

  uint16_t TotalLength = 0;
  Type PDUType;
  uint16_t PDUSource = 0;

  void Serialize(wire::Writer& w) const;
  // Never fails: a field the data is too short to hold stays zero, and the next
  // read of the enclosing PDU reports the end of data.
  void Deserialize(wire::Reader& r);
};

struct ShareDataHeader {
  static constexpr size_t kSize = 18;

  pdu::ShareControlHeader ShareControlHeader;
  uint32_t ShareID = 0;
  uint8_t StreamID = 0;
  uint16_t UncompressedLength = 0;
  Type2 PDUType2;
  uint8_t CompressedType = 0;
  uint16_t CompressedLength = 0;

  void Serialize(wire::Writer& w) const;
  core::Status Deserialize(wire::Reader& r);
  // The fields after the control header, for readers that look at the control
  // header before deciding to go on.
  core::Status DeserializeAfterControl(wire::Reader& r);
};

}  // namespace rdp::pdu
