#pragma once
// Lengths that a PDU declares for what follows are checked against the bytes
// actually left, even where the parser does not otherwise use them: a length
// that claims more than the PDU holds marks a truncated or forged PDU.

#include <cstddef>

#include "rdp/wire/reader.h"

namespace rdp::wire {

inline core::Status CheckDeclaredLength(const Reader& r, size_t length) {
  if (length > r.Remaining()) return core::Fail(ErrShortRead);
  return core::Ok();
}

}  // namespace rdp::wire
