/*
 * Runs microsocks as a SOCKS proxy on a free loopback port, trying up to three ports. port_ stays
 * 0 when microsocks is absent, cannot start or never listens.
 */
#include "support/socks_peer.h"

#include "core/files.h"

namespace testing_support {

namespace {
constexpr const char* kMicrosocks = "/usr/bin/microsocks";
}

bool SocksPeer::Available() { return core::FileExists(kMicrosocks); }

SocksPeer::SocksPeer(const std::string& logDir) {
  if (!Available()) return;
  // A port found free can be taken before microsocks binds it, so a failed attempt stops the
  // process and the next one picks a fresh port.
  for (int attempt = 0; attempt < 3 && port_ == 0; ++attempt) {
    int64_t port = FreeLoopbackPort();
    if (!process_.Start({kMicrosocks, "-i", "127.0.0.1", "-p", std::to_string(port)}, logDir + "/microsocks.log")) return;
    if (WaitForListener(port, std::chrono::seconds(10)) && process_.Running()) {
      port_ = port;
    } else {
      process_.Stop();
    }
  }
}

}  // namespace testing_support
