// The server's licensing PDU: any bytes must parse or fail, never crash or read
// outside the PDU.
#include <cstddef>
#include <cstdint>
#include <span>

#include "rdp/pdu/licensing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  rdp::wire::Reader r(std::span<const uint8_t>(data, size));
  rdp::pdu::ServerLicenseError pdu;
  if (pdu.Deserialize(r) && pdu.ValidClientMessage.ErrorInfo.BlobData.size() > size) __builtin_trap();
  return 0;
}
