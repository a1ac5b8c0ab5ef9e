/*
 * Wrap copies the data after the header into a new vector. Unwrap leaves the reader positioned at
 * the data just after the header.
 */
#include "rdp/headers/security.h"

#include "rdp/wire/writer.h"

namespace rdp::headers {

std::vector<uint8_t> WrapSecurityFlag(uint16_t flags, std::span<const uint8_t> data) {
  wire::Writer w;
  w.u16le(flags);
  w.u16le(0);  // high flags
  w.Bytes(data);
  return w.Take();
}

core::Result<uint16_t> UnwrapSecurityFlag(wire::Reader& r) {
  uint16_t flags = TRY(r.u16le());
  TRY_VOID(r.Skip(2));  // high flags
  return flags;
}

}  // namespace rdp::headers
