/*
 * Encodes and decodes PER values through the wire writer and reader. Integers, strings and
 * identifiers all start with a length written by WriteLength and read by ReadLength. The Read
 * functions that compare against an expected value return false for a mismatch and keep errors for
 * data that ends early.
 */
#include "rdp/per/per.h"

namespace rdp::per {

namespace {

// The length counted from a lower bound; a shortfall is written as the bound.
uint16_t lengthAbove(size_t count, int minimum) {
  // Example: 4 characters above a minimum of 1 give length 3, while 0 characters above a minimum
  // of 1 give -1, so 1 is written.
  int length = static_cast<int>(count) - minimum;
  return static_cast<uint16_t>(length < 0 ? minimum : length);
}

uint8_t digitValue(char c) { return static_cast<uint8_t>(static_cast<uint8_t>(c - '0') % 10); }

}  // namespace

void WriteLength(wire::Writer& w, uint16_t length) {
  if (length <= 0x7F) {
    w.u8(static_cast<uint8_t>(length));
    return;
  }
  // Example: 300 (0x012C) becomes the bytes 0x81 0x2C, and ReadLength strips the top bit again.
  w.u16be(length | 0x8000);
}

void WriteInteger(wire::Writer& w, uint32_t value) {
  if (value <= 0xFF) {
    WriteLength(w, 1);
    w.u8(static_cast<uint8_t>(value));
  } else if (value < 0xFFFF) {
    WriteLength(w, 2);
    w.u16be(static_cast<uint16_t>(value));
  } else {
    WriteLength(w, 4);
    w.u32be(value);
  }
}

void WriteObjectIdentifier(wire::Writer& w, const ObjectIdentifier& oid) {
  WriteLength(w, 5);
  // The first two arcs share one byte, a nibble each, keeping only their low four bits; the other
  // four arcs take a byte each, five bytes in all.
  w.u8(static_cast<uint8_t>(((oid[0] << 4) & 0xF0) | (oid[1] & 0x0F)));
  for (size_t i = 2; i < oid.size(); ++i) w.u8(oid[i]);
}

void WriteNumericString(wire::Writer& w, std::string_view digits, int minimum) {
  WriteLength(w, lengthAbove(digits.size(), minimum));
  for (size_t i = 0; i < digits.size(); i += 2) {
    // An odd count pads the last byte with a zero digit: "123" gives 0x12 0x30.
    char second = i + 1 < digits.size() ? digits[i + 1] : '0';
    w.u8(static_cast<uint8_t>((digitValue(digits[i]) << 4) | digitValue(second)));
  }
}

void WriteOctetStream(wire::Writer& w, std::string_view bytes, int minimum) {
  WriteLength(w, lengthAbove(bytes.size(), minimum));
  w.Bytes(bytes);
}

core::Result<uint16_t> ReadLength(wire::Reader& r) {
  uint8_t first = TRY(r.u8());
  if ((first & 0x80) == 0) return first;
  uint8_t second = TRY(r.u8());
  // The top bit marks the two-byte form and the other 15 bits hold the length, so the largest is
  // 0x7FFF.
  return static_cast<uint16_t>(((first & 0x7F) << 8) | second);
}

core::Result<uint32_t> ReadInteger(wire::Reader& r) {
  uint16_t length = TRY(ReadLength(r));
  switch (length) {
    case 1:
      return static_cast<uint32_t>(TRY(r.u8()));
    case 2:
      return static_cast<uint32_t>(TRY(r.u16be()));
    case 4:
      return r.u32be();
    default:
      return core::Fail("bad integer length");
  }
}

core::Result<uint16_t> ReadInteger16(wire::Reader& r, uint16_t minimum) {
  uint16_t value = TRY(r.u16be());
  return static_cast<uint16_t>(value + minimum);
}

core::Result<bool> ReadObjectIdentifier(wire::Reader& r, const ObjectIdentifier& expected) {
  if (TRY(ReadLength(r)) != 5) return false;
  uint8_t first = TRY(r.u8());
  ObjectIdentifier got{static_cast<uint8_t>(first >> 4), static_cast<uint8_t>(first & 0x0F)};
  for (size_t i = 2; i < got.size(); ++i) got[i] = TRY(r.u8());
  return got == expected;
}

core::Result<bool> ReadOctetStream(wire::Reader& r, std::string_view expected, int minimum) {
  // Adding the minimum back undoes lengthAbove, so a stream written with the same minimum matches
  // in length.
  size_t length = TRY(ReadLength(r)) + static_cast<size_t>(minimum);
  if (length != expected.size()) return false;
  for (char want : expected) {
    if (TRY(r.u8()) != static_cast<uint8_t>(want)) return false;
  }
  return true;
}

}  // namespace rdp::per
