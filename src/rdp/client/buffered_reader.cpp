#include "rdp/client/buffered_reader.h"

#include <algorithm>

namespace rdp {

BufferedReader::BufferedReader(wire::Stream& source) : source_(&source), buf_(kSize) {}

core::Result<size_t> BufferedReader::Read(std::span<uint8_t> out) {
  if (buffered() == 0) return source_->Read(out);
  size_t n = std::min(out.size(), buffered());
  std::copy_n(buf_.begin() + static_cast<std::ptrdiff_t>(start_), n, out.begin());
  start_ += n;
  return n;
}

core::Result<uint8_t> BufferedReader::Peek() {
  if (buffered() == 0) {
    start_ = 0;
    end_ = TRY(source_->Read(std::span(buf_).first(kPeekFill)));
    if (end_ == 0) return core::Fail(wire::ErrEndOfStream);
  }
  return buf_[start_];
}

void BufferedReader::Reset(wire::Stream& source) {
  source_ = &source;
  start_ = 0;
  end_ = 0;
}

}  // namespace rdp
