#pragma once
// Slow-path bitmap updates handed on in fast-path form.
//
// A server that is told the client has no drawing orders and no bitmap caches
// may paint the screen with slow-path Update PDUs (xrdp does so for every
// bitmap). Their TS_UPDATE_BITMAP_DATA is the same structure a fast-path bitmap
// update carries, so such a PDU becomes one fast-path bitmap update for the
// bridge and the browser, rather than ending the session.
//
// The rewrite happens in place: the three bytes of the fast-path update header
// (code, size) overwrite the end of the share data header just before the
// bitmap data, in the receive buffer the PDU was read into. No byte is copied.

#include <cstdint>
#include <optional>
#include <span>

#include "rdp/wire/reader.h"

namespace rdp {

// `pdu` is a received slow-path PDU's whole buffer, `data` a reader over its end
// positioned at the share control header. Returns the fast-path update array
// (a view into `pdu`) when the PDU is an uncompressed slow-path bitmap update;
// nullopt when it is anything else, which is then left untouched.
std::optional<std::span<const uint8_t>> SlowPathBitmapAsFastPath(std::span<uint8_t> pdu, wire::Reader data);

}  // namespace rdp
