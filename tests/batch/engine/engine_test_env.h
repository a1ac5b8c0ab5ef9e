#pragma once
// What the engine tests share: a user folder of their own, short time limits,
// and the real peers (one sshd and one microsocks for the whole process).

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "batch/engine/time_limits.h"
#include "core/files.h"
#include "core/settings.h"
#include "support/socks_peer.h"
#include "support/sshd_peer.h"
#include "support/temp_dir.h"

namespace engine_test {

// Short limits so that a failing peer costs a test seconds, not minutes.
inline batch::engine::TimeLimits ShortLimits() {
  batch::engine::TimeLimits limits;
  limits.socks = std::chrono::seconds(3);
  limits.handshake = std::chrono::seconds(3);
  limits.command = std::chrono::seconds(20);
  return limits;
}

// A fresh user folder (with data/ and run/) set as USER_PATH, and short limits.
class UserFolder {
 public:
  UserFolder() {
    (void)core::MakeDirs(dir_.path() + "/data", 0700);
    (void)core::MakeDirs(dir_.path() + "/run", 0700);
    core::settings::SetUserPath(dir_.path());
    batch::engine::SetLimits(ShortLimits());
  }
  const std::string& path() const { return dir_.path(); }
  std::string KnownHosts() const { return dir_.path() + "/data/known_hosts"; }

 private:
  testing_support::TempDir dir_;
};

inline testing_support::SocksPeer& SharedSocks() {
  static testing_support::TempDir dir;
  static testing_support::SocksPeer peer(dir.path());
  return peer;
}

// The SHA-256 fingerprint of the shared server's host key, as "SHA256:...".
inline std::string SharedSshdFingerprint() {
  std::string cmd = "ssh-keygen -l -E sha256 -f '" + testing_support::SharedSshd().dir() + "/host_ed25519.pub'";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(cmd.c_str(), "r"), ::pclose);
  if (!pipe) return "";
  char buf[512] = {};
  std::string out;
  while (std::fgets(buf, sizeof buf, pipe.get()) != nullptr) out += buf;
  auto start = out.find("SHA256:");
  if (start == std::string::npos) return "";
  return out.substr(start, out.find(' ', start) - start);
}

}  // namespace engine_test

// Skips the calling test when the real peers cannot run here.
#define REQUIRE_PEERS()                                                                     \
  do {                                                                                      \
    if (!testing_support::SshdPeer::Available()) GTEST_SKIP() << "sshd needs root here";   \
    ASSERT_TRUE(testing_support::SharedSshd().ok()) << testing_support::SharedSshd().Log(); \
  } while (0)
