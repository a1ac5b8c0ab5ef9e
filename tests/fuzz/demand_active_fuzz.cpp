// The server's Demand Active PDU with its capability sets.
#include <cstddef>
#include <cstdint>
#include <span>

#include "rdp/pdu/demand_active.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  rdp::wire::Reader r(std::span<const uint8_t>(data, size));
  rdp::pdu::ServerDemandActive pdu;
  if (pdu.Deserialize(r) && pdu.CapabilitySets.size() != pdu.NumberCapabilities) __builtin_trap();
  return 0;
}
