#pragma once
// What the relay needs of an RDP session.

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "core/error.h"

namespace bridge {

class rdpConn {
 public:
  virtual ~rdpConn() = default;
  // Runs the connection sequence.
  virtual core::Status Connect() = 0;
  // Blocks until the next fast-path update; the bytes (the update array) stay
  // valid until the next call.
  virtual core::Result<std::span<const uint8_t>> GetUpdate() = 0;
  // Sends the bytes as the one event of a fast-path input PDU.
  virtual core::Status SendInputEvent(std::span<const uint8_t> event) = 0;
  // Ends the session; safe from another thread while GetUpdate blocks.
  virtual void Close() = 0;
};

struct SessionParams {
  std::string host;  // address with port
  std::string user;
  std::string password;
  uint16_t width = 0;
  uint16_t height = 0;
};

// Opens the TCP connection to the host (the connection sequence is Connect's).
core::Result<std::unique_ptr<rdpConn>> NewRdpConn(const SessionParams& params);

}  // namespace bridge
