// The server's Connection Confirm and negotiation reply: any bytes must parse
// or fail, never crash.
#include <cstddef>
#include <cstdint>
#include <span>

#include "rdp/pdu/negotiation.h"
#include "rdp/x224/tpdu.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  rdp::wire::Reader r(std::span<const uint8_t>(data, size));
  rdp::x224::ConnectionConfirm confirm;
  if (confirm.Deserialize(r)) {
    rdp::pdu::ServerConnectionConfirm reply;
    if (reply.Deserialize(r)) {
      (void)reply.Flags.String();
      (void)reply.FailureCode().String();
    }
  }
  rdp::wire::Reader again(std::span<const uint8_t>(data, size));
  rdp::x224::Data header;
  (void)header.Deserialize(again);
  return 0;
}
