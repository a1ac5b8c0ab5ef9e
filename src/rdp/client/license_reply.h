#pragma once
// The client's one licensing PDU. The client holds no licence and does not take
// part in a licence exchange; but a server that opens with a License Request
// (xrdp does) waits for an answer before it sends the alert that lets the client
// in. The answer is a licensing error message saying the client has no licence.

#include <cstdint>
#include <vector>

namespace rdp {

inline constexpr uint8_t kLicenseRequest = 0x01;

// Error alert ERR_NO_LICENSE, no state transition, empty error blob, behind the
// security header with the licensing flag.
std::vector<uint8_t> NoLicenseErrorMessage();

}  // namespace rdp
