#include "rdp/client/slow_path_bitmap.h"

#include "rdp/pdu/share_headers.h"

namespace rdp {

namespace {

constexpr uint16_t kUpdateTypeBitmap = 0x0001;
constexpr uint8_t kPacketCompressed = 0x20;
// FASTPATH_UPDATETYPE_BITMAP, a single fragment, no compression.
constexpr uint8_t kFastPathBitmapHeader = 0x01;
constexpr size_t kFastPathHeaderSize = 3;

}  // namespace

std::optional<std::span<const uint8_t>> SlowPathBitmapAsFastPath(std::span<uint8_t> pdu, wire::Reader data) {
  pdu::ShareDataHeader header;
  if (!header.Deserialize(data)) return std::nullopt;
  if (!header.ShareControlHeader.PDUType.IsData() || !header.PDUType2.IsUpdate()) return std::nullopt;
  if (header.CompressedType & kPacketCompressed) return std::nullopt;
  wire::Reader body = data;
  auto updateType = body.u16le();
  if (!updateType || *updateType != kUpdateTypeBitmap) return std::nullopt;

  // The bitmap data runs to the end of the PDU; the reader's bytes end where the buffer does.
  size_t size = data.Remaining();
  size_t start = pdu.size() - size;
  if (start < kFastPathHeaderSize || size > UINT16_MAX) return std::nullopt;
  std::span<uint8_t> update = pdu.subspan(start - kFastPathHeaderSize, size + kFastPathHeaderSize);
  update[0] = kFastPathBitmapHeader;
  update[1] = static_cast<uint8_t>(size);
  update[2] = static_cast<uint8_t>(size >> 8);
  return update;
}

}  // namespace rdp
