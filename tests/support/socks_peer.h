#pragma once
// microsocks as the local SOCKS5 proxy of the engine tests, on 127.0.0.1.

#include <cstdint>
#include <string>

#include "support/peer_process.h"

namespace testing_support {

class SocksPeer {
 public:
  // `logDir` receives the proxy's output.
  explicit SocksPeer(const std::string& logDir);
  ~SocksPeer() { process_.Stop(); }

  static bool Available();
  bool ok() const { return port_ > 0; }
  int64_t port() const { return port_; }

 private:
  int64_t port_ = 0;
  PeerProcess process_;
};

}  // namespace testing_support
