#include "rdp/tpkt/tpkt.h"

#include <array>

#include <fmt/format.h>

#include "rdp/wire/writer.h"

namespace rdp::tpkt {

const core::Error ErrBadLength = core::Error::Sentinel("bad TPKT length");

namespace {
constexpr uint8_t kVersion = 3;
}

core::Status Protocol::Send(std::span<const uint8_t> payload) {
  wire::Writer w;
  w.u8(kVersion);
  w.u8(0);  // reserved
  w.u16be(static_cast<uint16_t>(payload.size() + kHeaderSize));
  w.Bytes(payload);
  return conn.Write(w.Data());
}

core::Result<wire::Reader> Protocol::Receive() {
  std::array<uint8_t, kHeaderSize> header{};
  TRY_VOID(wire::ReadFull(conn, header));
  wire::Reader h(header);
  TRY_VOID(h.Skip(2));  // version and reserved, not checked
  uint16_t length = TRY(h.u16be());
  // A length below the header size would wrap around to a payload of nearly
  // 64 KiB; such a header cannot come from a sound peer.
  if (length < kHeaderSize) {
    return core::Fail(core::Error::WrapText(fmt::format("{}: length={}", ErrBadLength.Text(), length), ErrBadLength));
  }
  payload_.resize(length - kHeaderSize);
  TRY_VOID(wire::ReadFull(conn, payload_));
  return wire::Reader(payload_);
}

}  // namespace rdp::tpkt
