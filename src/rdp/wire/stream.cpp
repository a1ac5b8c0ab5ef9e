/*
 * Loops on the stream's single reads until the span is full; a read of zero bytes also counts as
 * the end of the stream.
 */
#include "rdp/wire/stream.h"

namespace rdp::wire {

const core::Error ErrEndOfStream = core::Error::Sentinel("EOF");

core::Status ReadFull(Stream& stream, std::span<uint8_t> out) {
  size_t done = 0;
  while (done < out.size()) {
    size_t n = TRY(stream.Read(out.subspan(done)));
    if (n == 0) return core::Fail(ErrEndOfStream);
    done += n;
  }
  return core::Ok();
}

}  // namespace rdp::wire
