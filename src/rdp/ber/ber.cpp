#include "rdp/ber/ber.h"

#include <fmt/format.h>

namespace rdp::ber {

namespace {
constexpr uint8_t kClassApplication = 0x40;
constexpr uint8_t kConstructed = 0x20;
constexpr uint8_t kHighTagNumber = 0x1F;
}  // namespace

void WriteLength(wire::Writer& w, uint16_t length) {
  if (length <= 0x7F) {
    w.u8(static_cast<uint8_t>(length));
    return;
  }
  w.u8(0x82);
  w.u16be(length);
}

void WriteInteger(wire::Writer& w, uint32_t value) {
  w.u8(kTagInteger);
  if (value <= 0xFF) {
    WriteLength(w, 1);
    w.u8(static_cast<uint8_t>(value));
  } else if (value <= 0xFFFF) {
    WriteLength(w, 2);
    w.u16be(static_cast<uint16_t>(value));
  } else {
    WriteLength(w, 4);
    w.u32be(value);
  }
}

void WriteBoolean(wire::Writer& w, bool value) {
  w.u8(kTagBoolean);
  WriteLength(w, 1);
  w.u8(value ? 0xFF : 0x00);
}

void WriteOctetString(wire::Writer& w, std::span<const uint8_t> bytes) {
  w.u8(kTagOctetString);
  WriteLength(w, static_cast<uint16_t>(bytes.size()));
  w.Bytes(bytes);
}

void WriteSequence(wire::Writer& w, std::span<const uint8_t> contents) {
  w.u8(kConstructed | kTagSequence);
  WriteLength(w, static_cast<uint16_t>(contents.size()));
  w.Bytes(contents);
}

void WriteApplicationTag(wire::Writer& w, uint8_t tag, uint16_t length) {
  if (tag > 30) {
    w.u8(kClassApplication | kConstructed | kHighTagNumber);
    w.u8(tag);
  } else {
    // Tag numbers up to 30 fit in the identifier byte itself.
    w.u8(kClassApplication | kConstructed | tag);
  }
  WriteLength(w, length);
}

core::Result<uint8_t> ReadApplicationTag(wire::Reader& r) {
  uint8_t identifier = TRY(r.u8());
  if (identifier != (kClassApplication | kConstructed | kHighTagNumber)) {
    return core::Fail("ReadApplicationTag invalid data");
  }
  return r.u8();
}

core::Result<uint16_t> ReadLength(wire::Reader& r) {
  uint8_t first = TRY(r.u8());
  if (first < 0x80) return first;
  switch (first & 0x7F) {
    case 1:
      return static_cast<uint16_t>(TRY(r.u8()));
    case 2:
      return r.u16be();
    default:
      return core::Fail("BER length may be 1 or 2");
  }
}

core::Result<bool> ReadUniversalTag(wire::Reader& r, uint8_t tag, bool constructed) {
  uint8_t identifier = TRY(r.u8());
  return identifier == ((constructed ? kConstructed : 0) | (tag & 0x1F));
}

core::Result<uint8_t> ReadEnumerated(wire::Reader& r) {
  if (!TRY(ReadUniversalTag(r, kTagEnumerated, false))) return core::Fail("invalid ber tag");
  uint16_t length = TRY(ReadLength(r));
  if (length != 1) return core::Fail(fmt::format("enumerate size is wrong, get {}, expect 1", length));
  return r.u8();
}

core::Result<uint32_t> ReadInteger(wire::Reader& r) {
  if (!TRY(ReadUniversalTag(r, kTagInteger, false))) return core::Fail("Bad integer tag");
  uint16_t length = TRY(ReadLength(r));
  switch (length) {
    case 1:
      return static_cast<uint32_t>(TRY(r.u8()));
    case 2:
      return static_cast<uint32_t>(TRY(r.u16be()));
    case 3: {
      uint32_t high = TRY(r.u8());
      uint32_t low = TRY(r.u16be());
      return (high << 16) + low;
    }
    case 4:
      return r.u32be();
    default:
      return core::Fail("wrong size");
  }
}

}  // namespace rdp::ber
