// Slow-path data PDUs the server sends during finalization and between
// fast-path updates: share headers, finalization bodies, error info, Deactivate All.
#include <cstddef>
#include <cstdint>
#include <span>

#include "rdp/pdu/data.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  rdp::wire::Reader r(std::span<const uint8_t>(data, size));
  rdp::pdu::Data pdu;
  auto status = pdu.Deserialize(r);
  if (status) {
    if (auto* info = std::get_if<rdp::pdu::ErrorInfoPDUData>(&pdu.Body)) rdp::pdu::DescribeErrorInfo(info->ErrorInfo);
  }
  return 0;
}
