// The GCC Conference Create Response and the server data blocks after it: any
// bytes must parse or fail, never crash or read outside the input.
#include <cstddef>
#include <cstdint>
#include <span>

#include "rdp/gcc/conference.h"
#include "rdp/pdu/server_data_blocks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::span<const uint8_t> input(data, size);
  rdp::wire::Reader gcc(input);
  rdp::gcc::ConferenceCreateResponse response;
  if (response.Deserialize(gcc)) {
    rdp::pdu::ServerUserData blocks;
    (void)blocks.Deserialize(gcc);
  }
  // The blocks alone too, so that the fuzzer reaches them without the envelope.
  rdp::wire::Reader blocksOnly(input);
  rdp::pdu::ServerUserData blocks;
  (void)blocks.Deserialize(blocksOnly);
  return 0;
}
