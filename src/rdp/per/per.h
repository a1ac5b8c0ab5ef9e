#pragma once
// The pieces of the aligned Packed Encoding Rules that the MCS domain PDUs and
// the GCC conference create request and response use. Big-endian, unsigned.

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "rdp/wire/reader.h"
#include "rdp/wire/writer.h"

namespace rdp::per {

using ObjectIdentifier = std::array<uint8_t, 6>;

// Up to 0x7F in one byte, otherwise two bytes with the top bit set.
void WriteLength(wire::Writer& w, uint16_t length);
// A length and the value in 1, 2 or 4 bytes (0xFFFF already takes 4).
void WriteInteger(wire::Writer& w, uint32_t value);
void WriteObjectIdentifier(wire::Writer& w, const ObjectIdentifier& oid);
// Decimal digits packed two to a byte, the length counted from `minimum`.
void WriteNumericString(wire::Writer& w, std::string_view digits, int minimum);
void WriteOctetStream(wire::Writer& w, std::string_view bytes, int minimum);

core::Result<uint16_t> ReadLength(wire::Reader& r);
core::Result<uint32_t> ReadInteger(wire::Reader& r);
// Two bytes plus `minimum`, in 16-bit arithmetic.
core::Result<uint16_t> ReadInteger16(wire::Reader& r, uint16_t minimum);
// Whether the identifier read equals `expected`; a length other than 5 is a
// mismatch with nothing more read.
core::Result<bool> ReadObjectIdentifier(wire::Reader& r, const ObjectIdentifier& expected);
// Whether the stream read equals `expected`; reading stops at the first
// difference (or after the length, when the lengths differ).
core::Result<bool> ReadOctetStream(wire::Reader& r, std::string_view expected, int minimum);

}  // namespace rdp::per
