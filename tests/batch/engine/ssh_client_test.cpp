#include "batch/engine/ssh_client.h"

#include <unistd.h>

#include <chrono>
#include <filesystem>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/files.h"
#include "engine_test_env.h"
#include "support/scripted_listener.h"

namespace batch::engine {
namespace {

using engine_test::UserFolder;
using testing::HasSubstr;
using testing::StartsWith;
using testing_support::ScriptedListener;
using testing_support::SharedSshd;
using testing_support::SshdPeer;
using testing_support::TcpRelay;

std::unique_ptr<SSHClient> passwordClient(int64_t port, const std::string& proxy = "", const std::string& host = "127.0.0.1") {
  return NewSSHClient(host, port, SshdPeer::User(), SshdPeer::Password(), "", proxy, 30);
}

std::unique_ptr<SSHClient> keyClient(const std::string& key, const std::string& password = "") {
  return NewSSHClient("127.0.0.1", SharedSshd().port(), SshdPeer::User(), password, key, "", 30);
}

// Runs `command` on a fresh connection to the shared server.
CommandResult runOnShared(const std::string& command) {
  auto client = passwordClient(SharedSshd().port());
  if (auto connected = client->Connect(); !connected) return {"", connected};
  return client->RunCommand(command);
}

class SshClientTest : public testing::Test {
 protected:
  void SetUp() override { REQUIRE_PEERS(); }
  UserFolder folder_;
};

TEST_F(SshClientTest, PasswordLoginKeepsOutputAndErrorInArrivalOrder) {
  auto result = runOnShared("echo one; sleep 0.1; echo two >&2; sleep 0.1; echo three");
  ASSERT_TRUE(result.status) << result.status.error().Text();
  EXPECT_EQ(result.output, "one\ntwo\nthree\n");
}

TEST_F(SshClientTest, StandardErrorAloneIsTheOutput) {
  auto result = runOnShared("echo only-here >&2");
  ASSERT_TRUE(result.status) << result.status.error().Text();
  EXPECT_EQ(result.output, "only-here\n");
}

struct ExitCase {
  const char* name;
  const char* command;
  const char* output;
  const char* error;
};

class SshClientExitTest : public SshClientTest, public testing::WithParamInterface<ExitCase> {};

TEST_P(SshClientExitTest, ReportsHowTheCommandEnded) {
  const ExitCase& c = GetParam();
  auto result = runOnShared(c.command);
  EXPECT_EQ(result.output, c.output);
  if (std::string(c.error).empty()) {
    EXPECT_TRUE(result.status) << result.status.error().Text();
  } else {
    ASSERT_FALSE(result.status);
    EXPECT_EQ(result.status.error().Text(), c.error);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Exits, SshClientExitTest,
    testing::Values(ExitCase{"zero", "printf ok", "ok", ""},
                    ExitCase{"one", "printf x; exit 1", "x", "Process exited with status 1"},
                    ExitCase{"high", "exit 255", "", "Process exited with status 255"},
                    ExitCase{"signal", "printf y; kill -TERM $$", "y", "Process exited with status 143 from signal TERM"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SshClientTest, LargeOutputArrivesWhole) {
  auto result = runOnShared("head -c 3000000 /dev/zero | tr '\\0' b");
  ASSERT_TRUE(result.status) << result.status.error().Text();
  EXPECT_EQ(result.output.size(), 3000000u);
  EXPECT_EQ(result.output.find_first_not_of('b'), std::string::npos);
}

TEST_F(SshClientTest, OutputBeyondTheCapIsCountedNotKept) {
  TimeLimits limits = engine_test::ShortLimits();
  limits.outputCap = 1000;
  SetLimits(limits);
  auto result = runOnShared("head -c 5000 /dev/zero | tr '\\0' a");
  ASSERT_TRUE(result.status) << result.status.error().Text();
  EXPECT_EQ(result.output, std::string(1000, 'a') + "\n[4000 further bytes of output were not kept]");
}

TEST_F(SshClientTest, CommandThatOutlivesItsLimitFails) {
  TimeLimits limits = engine_test::ShortLimits();
  limits.command = std::chrono::seconds(1);
  SetLimits(limits);
  auto start = std::chrono::steady_clock::now();
  auto result = runOnShared("echo started; sleep 30");
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  EXPECT_EQ(result.output, "started\n");
  ASSERT_FALSE(result.status);
  EXPECT_EQ(result.status.error().Text(), "command did not finish within 1 second; its session was closed");
}

TEST_F(SshClientTest, OpenSshAndPemKeysLogIn) {
  for (const std::string& key : {SharedSshd().Ed25519Key(), SharedSshd().RsaPemKey()}) {
    auto client = keyClient(key);
    ASSERT_NE(client, nullptr);
    ASSERT_TRUE(client->Connect());
    auto result = client->RunCommand("id -un");
    ASSERT_TRUE(result.status) << result.status.error().Text();
    EXPECT_EQ(result.output, SshdPeer::User() + "\n");
  }
}

TEST_F(SshClientTest, WithKeyAndPasswordOnlyTheKeyIsOffered) {
  auto client = keyClient(SharedSshd().Ed25519Key(), "wrong-password");
  ASSERT_NE(client, nullptr);
  EXPECT_TRUE(std::holds_alternative<PublicKeyAuth>(client->config().auth));
  EXPECT_TRUE(client->Connect());
}

TEST_F(SshClientTest, KeysThatDoNotParseMakeNoClient) {
  struct Case {
    std::string key;
    std::string reason;
  };
  for (const Case& c : {Case{SharedSshd().ProtectedKey(), "ParsePublicKey: ssh: this private key is passphrase protected\n"},
                        Case{"not a key at all", "ParsePublicKey: ssh: cannot read the private key (expected PEM or OpenSSH form)\n"},
                        Case{"-----BEGIN OPENSSH PRIVATE KEY-----\nAAAA\n-----END OPENSSH PRIVATE KEY-----\n",
                             "ParsePublicKey: ssh: cannot read the private key (expected PEM or OpenSSH form)\n"},
                        Case{" \n", "ParsePublicKey: ssh: cannot read the private key (expected PEM or OpenSSH form)\n"}}) {
    testing::internal::CaptureStdout();
    auto client = keyClient(c.key);
    std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(client, nullptr);
    EXPECT_EQ(printed, c.reason);
  }
}

TEST_F(SshClientTest, WrongPasswordFailsTheDirectDialWithOneLine) {
  auto client = NewSSHClient("127.0.0.1", SharedSshd().port(), SshdPeer::User(), "wrong", "", "", 30);
  testing::internal::CaptureStdout();
  auto connected = client->Connect();
  std::string printed = testing::internal::GetCapturedStdout();
  ASSERT_FALSE(connected);
  EXPECT_THAT(connected.error().Text(), HasSubstr("password"));
  EXPECT_EQ(printed, "dial: " + connected.error().Text() + " 127.0.0.1:" + std::to_string(SharedSshd().port()) + "\n");
  EXPECT_FALSE(client->connected());
}

TEST_F(SshClientTest, RefusedPortFailsTheDirectDial) {
  int64_t port = testing_support::FreeLoopbackPort();
  auto client = passwordClient(port);
  testing::internal::CaptureStdout();
  auto connected = client->Connect();
  std::string printed = testing::internal::GetCapturedStdout();
  ASSERT_FALSE(connected);
  EXPECT_THAT(printed, StartsWith("dial: tcp connect 127.0.0.1:" + std::to_string(port) + ": Connection refused"));
}

TEST_F(SshClientTest, ServerThatNeverSpeaksFailsWithinTheHandshakeLimit) {
  ScriptedListener silent(ScriptedListener::Silent());
  auto start = std::chrono::steady_clock::now();
  testing::internal::CaptureStdout();
  auto connected = passwordClient(silent.port())->Connect();
  testing::internal::GetCapturedStdout();
  auto took = std::chrono::steady_clock::now() - start;
  ASSERT_FALSE(connected);
  EXPECT_THAT(connected.error().Text(), HasSubstr("ssh: handshake"));
  EXPECT_LT(took, std::chrono::seconds(8));
}

TEST_F(SshClientTest, FirstKeyIsRecordedAndAnotherKeyIsRefused) {
  size_t logStart = SharedSshd().Log().size();
  ASSERT_TRUE(passwordClient(SharedSshd().port())->Connect());
  std::string port = std::to_string(SharedSshd().port());
  std::string recorded = core::ReadFile(folder_.KnownHosts());
  EXPECT_THAT(recorded, StartsWith("[127.0.0.1]:" + port + " ssh-ed25519 "));

  // The same key again is accepted and not recorded twice.
  ASSERT_TRUE(passwordClient(SharedSshd().port())->Connect());
  EXPECT_EQ(core::ReadFile(folder_.KnownHosts()), recorded);

  ASSERT_TRUE(core::WriteFile(folder_.KnownHosts(), SharedSshd().ForeignHostKeyLine()));
  testing::internal::CaptureStdout();
  auto connected = passwordClient(SharedSshd().port())->Connect();
  std::string printed = testing::internal::GetCapturedStdout();
  ASSERT_FALSE(connected);
  std::string text = connected.error().Text();
  EXPECT_THAT(text, HasSubstr("host 127.0.0.1, port " + port));
  EXPECT_THAT(text, HasSubstr(engine_test::SharedSshdFingerprint()));
  EXPECT_THAT(printed, StartsWith("dial: host key mismatch"));
  // Nothing was sent after the key check failed: the account saw no login.
  std::string log = SharedSshd().Log().substr(logStart);
  EXPECT_THAT(log, testing::Not(HasSubstr("Failed password")));
  size_t accepted = 0;
  for (size_t at = log.find("Accepted password"); at != std::string::npos; at = log.find("Accepted password", at + 1)) ++accepted;
  EXPECT_EQ(accepted, 2u);
}

TEST_F(SshClientTest, CloseIsHarmlessBeforeConnectAndTwice) {
  auto client = passwordClient(SharedSshd().port());
  client->Close();
  auto result = client->RunCommand("true");
  ASSERT_FALSE(result.status);
  EXPECT_TRUE(result.status.error().Is(ErrNoSession));
  EXPECT_EQ(result.status.error().Text(), "SSH session is nil");
  ASSERT_TRUE(client->Connect());
  client->Close();
  client->Close();
  EXPECT_FALSE(client->hasSession());
  // And it can connect again afterwards.
  ASSERT_TRUE(client->Connect());
  EXPECT_TRUE(client->RunCommand("true").status);
}

TEST_F(SshClientTest, ConnectionLostBeforeTheCommandIsReplacedOnce) {
  TcpRelay relay(SharedSshd().port());
  std::string marker = "/tmp/engine-rerun-" + std::to_string(::getpid());
  ::unlink(marker.c_str());
  auto client = passwordClient(relay.port());
  ASSERT_TRUE(client->Connect());
  relay.CutAll();
  auto start = std::chrono::steady_clock::now();
  auto result = client->RunCommand("echo ran >> " + marker + "; wc -l < " + marker);
  auto took = std::chrono::steady_clock::now() - start;
  ASSERT_TRUE(result.status) << result.status.error().Text();
  EXPECT_EQ(result.output, "1\n");
  EXPECT_EQ(relay.connections(), 2);
  EXPECT_GE(took, std::chrono::seconds(1));
  testing_support::RunShell("rm -f " + marker);
}

TEST_F(SshClientTest, ProxyPathReachesTheServerByAddressAndByName) {
  ASSERT_TRUE(engine_test::SharedSocks().ok());
  std::string proxy = "127.0.0.1:" + std::to_string(engine_test::SharedSocks().port());
  for (const char* host : {"127.0.0.1", "localhost"}) {
    auto client = passwordClient(SharedSshd().port(), proxy, host);
    testing::internal::CaptureStdout();
    auto connected = client->Connect();
    std::string printed = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(connected) << connected.error().Text();
    EXPECT_EQ(printed, "");
    auto result = client->RunCommand("echo via-proxy");
    ASSERT_TRUE(result.status) << result.status.error().Text();
    EXPECT_EQ(result.output, "via-proxy\n");
  }
  EXPECT_THAT(core::ReadFile(folder_.KnownHosts()), HasSubstr("[localhost]:" + std::to_string(SharedSshd().port())));
}

TEST_F(SshClientTest, BrokenProxiesFailQuietlyAndInTime) {
  ScriptedListener hangUp(ScriptedListener::HangUp());
  ScriptedListener garbage(ScriptedListener::Answer("HTTP/1.1 400 Bad Request\r\n\r\n"));
  ScriptedListener refuses(ScriptedListener::Answer(std::string("\x05\x00\x05\x05\x00\x01\0\0\0\0\0\0", 12)));
  ScriptedListener silent(ScriptedListener::Silent());
  struct Case {
    int64_t port;
    const char* error;
  };
  for (const Case& c : {Case{hangUp.port(), "socks5 proxy 127.0.0.1:"}, Case{garbage.port(), "unexpected protocol version 72"},
                        Case{refuses.port(), "connect failed: connection refused"}, Case{silent.port(), "i/o timeout"},
                        Case{0, "Connection refused"}}) {
    auto client = passwordClient(SharedSshd().port(), "127.0.0.1:" + std::to_string(c.port));
    auto start = std::chrono::steady_clock::now();
    testing::internal::CaptureStdout();
    auto connected = client->Connect();
    std::string printed = testing::internal::GetCapturedStdout();
    ASSERT_FALSE(connected);
    EXPECT_THAT(connected.error().Text(), HasSubstr(c.error));
    EXPECT_EQ(printed, "");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(8));
  }
}

size_t openDescriptors() {
  size_t count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++count;
  return count;
}

TEST_F(SshClientTest, NoDescriptorOutlivesItsClient) {
  ScriptedListener silent(ScriptedListener::Silent());
  ScriptedListener garbage(ScriptedListener::Answer("SSH-2.0-x\r\nnot a packet at all, just noise\r\n"));
  TimeLimits limits = engine_test::ShortLimits();
  limits.handshake = std::chrono::milliseconds(300);
  SetLimits(limits);
  ASSERT_TRUE(passwordClient(SharedSshd().port())->Connect());  // the first key gets recorded
  size_t before = openDescriptors();
  testing::internal::CaptureStdout();
  for (int i = 0; i < 3; ++i) {
    auto ok = passwordClient(SharedSshd().port());
    EXPECT_TRUE(ok->Connect());
    EXPECT_TRUE(ok->RunCommand("true").status);
    EXPECT_FALSE(passwordClient(silent.port())->Connect());
    EXPECT_FALSE(passwordClient(garbage.port())->Connect());
    EXPECT_FALSE(NewSSHClient("127.0.0.1", SharedSshd().port(), SshdPeer::User(), "wrong", "", "", 30)->Connect());
  }
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(openDescriptors(), before);
}

}  // namespace
}  // namespace batch::engine
