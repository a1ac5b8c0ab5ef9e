#pragma once
// A user folder for RDP client tests (USER_PATH, the trusted-fingerprints file)
// and a log file whose lines a test can read back.

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "core/files.h"
#include "core/log.h"
#include "core/settings.h"
#include "rdp/client/client.h"
#include "support/fake_rdp_server.h"
#include "support/temp_dir.h"

namespace rdp {

class RdpClientTest : public testing::Test {
 protected:
  void SetUp() override {
    core::settings::SetUserPath(dir_.path());
    core::SetLogFile(std::fopen(logPath().c_str(), "w"));
  }
  void TearDown() override { core::SetLogFile(nullptr); }

  std::string logPath() const { return dir_ / "golog.txt"; }
  std::string Log() const { return core::ReadFile(logPath()); }
  const std::string& userFolder() const { return dir_.path(); }

  // A client of `server`, whose certificate is trusted by fingerprint.
  std::unique_ptr<client> ClientOf(const testing_support::FakeRdpServer& server) {
    testing_support::TrustFingerprint(userFolder(), server.Fingerprint());
    auto c = NewClient(server.address(), "user", "secret", 1024, 768);
    EXPECT_TRUE(c) << c.error().Text();
    return c ? std::move(*c) : nullptr;
  }

 private:
  testing_support::TempDir dir_;
};

}  // namespace rdp
