// MCS PDUs from a server: the Connect-Response (BER, with its GCC part) and the
// domain PDUs (PER). Any bytes must parse or fail, never crash.
#include <cstddef>
#include <cstdint>
#include <span>

#include "rdp/mcs/connect_pdu.h"
#include "rdp/mcs/domain_pdu.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::span<const uint8_t> input(data, size);
  rdp::wire::Reader connect(input);
  rdp::mcs::ConnectPDU response;
  (void)response.Deserialize(connect);

  rdp::wire::Reader domain(input);
  rdp::mcs::DomainPDU pdu;
  (void)pdu.Deserialize(domain);
  return 0;
}
