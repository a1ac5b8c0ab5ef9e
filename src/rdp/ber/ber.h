#pragma once
// The pieces of ASN.1 Basic Encoding Rules that the MCS Connect-Initial and
// Connect-Response use. Multi-byte values are big-endian and unsigned.

#include <cstdint>
#include <span>

#include "rdp/wire/reader.h"
#include "rdp/wire/writer.h"

namespace rdp::ber {

inline constexpr uint8_t kTagBoolean = 0x01;
inline constexpr uint8_t kTagInteger = 0x02;
inline constexpr uint8_t kTagOctetString = 0x04;
inline constexpr uint8_t kTagEnumerated = 0x0A;
inline constexpr uint8_t kTagSequence = 0x10;

// Up to 127 in one byte, otherwise 0x82 and two bytes.
void WriteLength(wire::Writer& w, uint16_t length);
// In 1, 2 or 4 bytes, without a leading zero byte.
void WriteInteger(wire::Writer& w, uint32_t value);
void WriteBoolean(wire::Writer& w, bool value);
void WriteOctetString(wire::Writer& w, std::span<const uint8_t> bytes);
void WriteSequence(wire::Writer& w, std::span<const uint8_t> contents);
// A constructed application tag with its length.
void WriteApplicationTag(wire::Writer& w, uint8_t tag, uint16_t length);

// The tag number of a high-tag-number application tag (7F n).
core::Result<uint8_t> ReadApplicationTag(wire::Reader& r);
core::Result<uint16_t> ReadLength(wire::Reader& r);
// Whether the next byte is the universal tag; the byte is consumed either way.
core::Result<bool> ReadUniversalTag(wire::Reader& r, uint8_t tag, bool constructed);
core::Result<uint8_t> ReadEnumerated(wire::Reader& r);
core::Result<uint32_t> ReadInteger(wire::Reader& r);

}  // namespace rdp::ber
