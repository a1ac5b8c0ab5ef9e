#pragma once
// The basic security header of the Client Info and licensing PDUs: flags (2
// bytes) and high flags (2 bytes, written 0, ignored on read), little-endian.
// With TLS there is no RDP-level encryption, so the header carries only flags.

#include <cstdint>
#include <span>
#include <vector>

#include "rdp/wire/reader.h"

namespace rdp::headers {

inline constexpr uint16_t kSecInfoPacket = 0x0040;
inline constexpr uint16_t kSecLicensePacket = 0x0080;

// The header with `flags`, followed by `data`.
std::vector<uint8_t> WrapSecurityFlag(uint16_t flags, std::span<const uint8_t> data);
// Reads the header and returns its flags.
core::Result<uint16_t> UnwrapSecurityFlag(wire::Reader& r);

}  // namespace rdp::headers
