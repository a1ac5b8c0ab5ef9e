// The WebSocket bridge through the real service, toward the scripted RDP server.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "core/files.h"
#include "support/fake_rdp_server.h"
#include "support/http_client.h"
#include "support/peer_process.h"
#include "support/service_process.h"
#include "support/temp_dir.h"
#include "support/ws_client.h"

namespace {

using namespace testing_support;
namespace srv = testing_support::rdp_server;
using namespace std::chrono_literals;

// Runs one service for the whole suite in a temporary home with logs and data folders.
// TearDownTestSuite deletes the service before the folder it runs in. Tests share that service and
// its log, so log checks look for text that any earlier test may also have written.
class Bridge : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new TempDir();
    home_ = dir_->path() + "/home";
    core::MakeDirs(home_ + "/logs", 0755);
    core::MakeDirs(home_ + "/data", 0755);
    service_ = new ServiceProcess(home_, {}, dir_->path());
    ASSERT_TRUE(service_->WaitReady());
  }
  static void TearDownTestSuite() {
    delete service_;
    delete dir_;
  }

  static std::string target(const std::string& host, const std::string& width = "1024") {
    return "/rdp/connect?host=" + host + "&user=tester&password=hunter2&width=" + width + "&height=768";
  }
  static std::string log() { return core::ReadFile(home_ + "/logs/golog.txt"); }
  // Rereads the whole log file every 20 ms. It returns false once the limit passes, without a last
  // check at the deadline.
  static bool waitLog(const std::string& text, std::chrono::milliseconds limit = 5s) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
      if (log().find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(20ms);
    }
    return false;
  }
  // The update array of a fast-path PDU: what the page receives.
  static std::string updateData(const std::vector<uint8_t>& pdu) {
    // Byte 1 is where the length starts. When bit 0x80 of that byte is set, the length takes two
    // bytes and the update array starts at offset 3; otherwise it starts at offset 2. For example,
    // {0x00, 0x05, ...} gives start 2.
    size_t start = (pdu[1] & 0x80) != 0 ? 3 : 2;
    return std::string(pdu.begin() + static_cast<long>(start), pdu.end());
  }

  static TempDir* dir_;
  static std::string home_;
  static ServiceProcess* service_;
};
TempDir* Bridge::dir_ = nullptr;
std::string Bridge::home_;
ServiceProcess* Bridge::service_ = nullptr;

// A GET without upgrade headers still gets 200 with an empty body, and the service logs the failed
// upgrade. A WebSocket open whose Origin is another site fails outright.
TEST_F(Bridge, RefusedUpgrades) {
  // A plain request gets the server's empty answer.
  auto plain = Get(service_->port(), target("127.0.0.1:1"));
  EXPECT_EQ(plain.status, 200);
  EXPECT_EQ(plain.body, "");
  EXPECT_TRUE(waitLog("upgrade websocket: "));
  // Another site's page cannot open a session.
  WsClient foreign;
  EXPECT_FALSE(foreign.Open(service_->port(), target("127.0.0.1:1"), "http://evil.example"));
}

TEST_F(Bridge, UnreachableHostAndBadWidth) {
  // Port 1 is not used here, so that nothing listens and the connection is refused rather than
  // left hanging.
  int64_t closedPort = FreeLoopbackPort();
  WsClient ws;
  ASSERT_TRUE(ws.Open(service_->port(), target("127.0.0.1:" + std::to_string(closedPort))));
  WsMessage m;
  ASSERT_TRUE(ws.Read(m));
  EXPECT_TRUE(m.text);
  EXPECT_TRUE(m.data.starts_with(R"({"status":false,"code":500,"msg":"无法建立连接，因为目标计算机主动拒绝了它","error_msg":")"))
      << m.data;
  // After the error text the service closes the socket, so a second read fails.
  EXPECT_FALSE(ws.Read(m));
  EXPECT_TRUE(waitLog("rdp init: "));
  // The service prints host, user and size, but not the password, which the next two checks
  // confirm.
  EXPECT_TRUE(service_->WaitForOutput("host: 127.0.0.1:" + std::to_string(closedPort) + " user: tester width: 1024 height: 768"));
  // The password goes nowhere.
  EXPECT_EQ(service_->Stdout().find("hunter2"), std::string::npos);
  EXPECT_EQ(log().find("hunter2"), std::string::npos);

  WsClient bad;
  // The upgrade with width "abc" succeeds, but the session ends at once without any message, and
  // the width parse error is logged.
  ASSERT_TRUE(bad.Open(service_->port(), target("127.0.0.1:1", "abc")));
  EXPECT_FALSE(bad.Read(m));
  EXPECT_TRUE(waitLog("get width: "));
}

TEST_F(Bridge, ConnectionSequenceFailureIsReported) {
  FakeRdpServer server({Expect(), Send(srv::NegotiationFailure(5))});
  TrustFingerprint(home_, server.Fingerprint());
  WsClient ws;
  ASSERT_TRUE(ws.Open(service_->port(), target(server.address())));
  WsMessage m;
  ASSERT_TRUE(ws.Read(m));
  EXPECT_TRUE(m.text);
  EXPECT_TRUE(m.data.starts_with(R"({"status":false,"code":500,"msg":")")) << m.data;
  EXPECT_TRUE(waitLog("rdp connect: "));
}

TEST_F(Bridge, RelaysUpdatesAndInputWhilePinged) {
  auto update = srv::BitmapUpdate(3000);
  // The server sends two updates, then waits for the three input messages written below, then
  // streams updates until the socket closes.
  FakeRdpServer server(ConnectionScript({}, {Send(update), Send(update), Expect(3), SendUntilClosed(update)}));
  TrustFingerprint(home_, server.Fingerprint());
  WsClient ws;
  ASSERT_TRUE(ws.Open(service_->port(), target(server.address())));
  WsMessage m;
  ASSERT_TRUE(ws.Read(m));
  EXPECT_FALSE(m.text);
  EXPECT_EQ(m.data, updateData(update));
  // Counts the PDUs the client already sent during the connection sequence, so that the inputs are
  // found at the indexes after them.
  size_t before = server.ClientPdus().size();
  ASSERT_TRUE(ws.WriteBinary(std::string("\x00\x1e", 2)));                  // key press
  ASSERT_TRUE(ws.WriteBinary(std::string("\x20\x00\x08\x10\x00\x20\x00", 7)));  // mouse move
  ASSERT_TRUE(ws.WriteBinary(""));
  ASSERT_TRUE(server.WaitForClientPdus(before + 3, 5s));
  auto pdus = server.ClientPdus();
  // Each WebSocket message becomes one PDU: byte 0x04, a one-byte total length, then the message
  // bytes unchanged. The 2-byte key press gives length 4, the 7-byte mouse move gives 9, and the
  // empty message gives 2.
  EXPECT_EQ(pdus[before], (std::vector<uint8_t>{0x04, 0x04, 0x00, 0x1e}));
  EXPECT_EQ(pdus[before + 1], (std::vector<uint8_t>{0x04, 0x09, 0x20, 0x00, 0x08, 0x10, 0x00, 0x20, 0x00}));
  EXPECT_EQ(pdus[before + 2], (std::vector<uint8_t>{0x04, 0x02}));
  // A busy relay with pings in between: every message arrives whole.
  for (int i = 0; i < 300; ++i) {
    if (i % 10 == 0) {
      ASSERT_TRUE(ws.Ping()) << ws.error();
    }
    ASSERT_TRUE(ws.Read(m)) << ws.error();
    ASSERT_EQ(m.data.size(), updateData(update).size());
  }
  ws.Close();
  // Closing the browser side ends the loop that forwards input to the server.
  EXPECT_TRUE(waitLog("wsToRdp done"));
}

TEST_F(Bridge, DeactivateAllEndsTheSession) {
  // Pause keeps the server's socket open, so only the service reacting to Deactivate All can end
  // the session.
  FakeRdpServer server(ConnectionScript({}, {Send(srv::DeactivateAll()), Pause()}));
  TrustFingerprint(home_, server.Fingerprint());
  WsClient ws;
  ASSERT_TRUE(ws.Open(service_->port(), target(server.address())));
  WsMessage m;
  EXPECT_FALSE(ws.Read(m));  // closed without a text message
  EXPECT_TRUE(waitLog("deactivate all"));
  EXPECT_TRUE(waitLog("rdpToWs done"));
}

TEST_F(Bridge, BrowserCloseEndsTheRdpConnectionAtOnce) {
  // An idle desktop: the server sends nothing after the connection sequence.
  FakeRdpServer server(ConnectionScript({}, {RecordUntilClosed()}));
  TrustFingerprint(home_, server.Fingerprint());
  WsClient ws;
  ASSERT_TRUE(ws.Open(service_->port(), target(server.address())));
  // One client PDU and the host line mean the connection sequence has finished before the page
  // closes.
  ASSERT_TRUE(server.WaitForClientPdus(1, 5s));
  ASSERT_TRUE(service_->WaitForOutput("host: " + server.address()));
  ws.Close();
  // The idle server sends nothing that could end the connection, so it ends within 1.5 s only if
  // the service closes it when the WebSocket goes.
  auto outcome = server.WaitDone(1500ms);
  ASSERT_TRUE(outcome.has_value()) << "the RDP connection outlived the page";
}

}  // namespace
