/*
 * Tests the RDP client against FakeRdpServer, which follows a script of steps and records the PDUs
 * the client sends. The tests cover a full connect followed by updates and input, the channel
 * joins, and failures in each connection phase with their exact error text and wrapped sentinel
 * errors. They also cover the order of finalization PDUs, licensing answers, how GetUpdate treats
 * slow-path PDUs, Close from another thread, and input sent from two threads at once.
 */
#include "rdp/client/client.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "support/rdp_client_fixture.h"
#include "rdp/mcs/domain_pdu.h"
#include "rdp/pdu/data.h"
#include "support/hex.h"

namespace rdp {
namespace {

using namespace std::chrono_literals;
using namespace testing_support;
using namespace testing_support::rdp_server;

std::vector<uint8_t> updateArrayOf(const std::vector<uint8_t>& fastPathPdu) {
  // The fast-path header is one byte followed by a length of one byte, or of two when the top bit
  // of the second byte is set, and the rest is the update array.
  size_t header = (fastPathPdu[1] & 0x80) ? 3 : 2;
  return {fastPathPdu.begin() + static_cast<std::ptrdiff_t>(header), fastPathPdu.end()};
}

// Copies the update's bytes into a vector so they can be compared with updateArrayOf's result.
std::vector<uint8_t> dataOf(const fastpath::UpdatePDU& update) { return {update.Data.begin(), update.Data.end()}; }

TEST_F(RdpClientTest, ConnectsAndDeliversUpdatesAndInput) {
  auto small = BitmapUpdate(100, 0x11);
  auto large = BitmapUpdate(16000, 0x22);
  // After the scripted connection the server sends both updates and then records what the client
  // sends until it closes.
  FakeRdpServer server(ConnectionScript({}, {Send(small), Send(large), RecordUntilClosed()}));
  auto c = ClientOf(server);
  ASSERT_TRUE(c);
  auto connected = c->Connect();
  ASSERT_TRUE(connected) << connected.error().Text();

  auto first = c->GetUpdate();
  ASSERT_TRUE(first) << first.error().Text();
  EXPECT_EQ(dataOf(*first), updateArrayOf(small));
  auto second = c->GetUpdate();
  ASSERT_TRUE(second) << second.error().Text();
  EXPECT_EQ(dataOf(*second), updateArrayOf(large));

  // Every PDU of the sequence has been read by the server before it sent the updates.
  size_t sequencePdus = server.ClientPdus().size();
  ASSERT_TRUE(c->SendInputEvent(Hex("00 1e")));
  ASSERT_TRUE(c->SendInputEvent(Hex("20 00 10 64 00 c8 00")));
  // Waits for exactly two PDUs beyond the connection sequence, one per input event.
  ASSERT_TRUE(server.WaitForClientPdus(sequencePdus + 2, 5s));
  auto pdus = server.ClientPdus();
  EXPECT_EQ(pdus[0], Hex("03 00 00 13 0e e0 00 00 00 00 00 01 00 08 00 01 00 00 00"));
  // Each input event goes out as 04, then the PDU's total length, then the event: two event bytes
  // give 04 04 and seven give 04 09.
  EXPECT_EQ(pdus[pdus.size() - 2], Hex("04 04 00 1e"));
  EXPECT_EQ(pdus.back(), Hex("04 09 20 00 10 64 00 c8 00"));
  ASSERT_TRUE(c->Close());
  EXPECT_EQ(server.WaitDone(5s), "");

  auto log = Log();
  for (const char* line : {"X224: Client Connection Request", "TPKT: StartTLS", "MCS: Connect Initial",
                           "MCS: Server Connect Response: earlyCapabilityFlags: 1", "RDP: Client Info",
                           "RDP: Server License", "Server negotiation flags: EXTENDED_CLIENT_DATA_SUPPORTED"}) {
    EXPECT_NE(log.find(line), std::string::npos) << line;
  }
  // The string "secret" must not reach the log.
  EXPECT_EQ(log.find("secret"), std::string::npos);
}

// The join requests the client sent: the channel ids it asked for.
std::vector<uint16_t> joinedChannels(const std::vector<std::vector<uint8_t>>& pdus) {
  std::vector<uint16_t> out;
  for (const auto& pdu : pdus) {
    // A PDU counts only if it is 12 bytes long with 03 first and 38 at offset 7, and the channel
    // id is read big-endian from its last two bytes (03 eb gives 1003).
    if (pdu.size() == 12 && pdu[0] == 0x03 && pdu[7] == 0x38) out.push_back(static_cast<uint16_t>(pdu[10] << 8 | pdu[11]));
  }
  return out;
}

TEST_F(RdpClientTest, JoinsTheUserAndIOChannels) {
  FakeRdpServer server(ConnectionScript());
  auto c = ClientOf(server);
  auto connected = c->Connect();
  ASSERT_TRUE(connected) << connected.error().Text();
  auto joined = joinedChannels(server.ClientPdus());
  // Sorted so the test does not depend on the order of the joins.
  std::sort(joined.begin(), joined.end());
  EXPECT_EQ(joined, (std::vector<uint16_t>{kIOChannel, kUserId}));
}

TEST_F(RdpClientTest, SkipsChannelJoinsWhenTheServerAllows) {
  ConnectionScriptOptions options;
  // With these early capability flags from the server, the client must send no join request at
  // all.
  options.blocks.earlyCapabilityFlags = 0x9;
  FakeRdpServer server(ConnectionScript(options));
  auto c = ClientOf(server);
  auto connected = c->Connect();
  ASSERT_TRUE(connected) << connected.error().Text();
  EXPECT_TRUE(joinedChannels(server.ClientPdus()).empty());
}

struct FailureCase {
  const char* name;
  FakeRdpScript script;
  const char* error;
  // When set, the error must also match this sentinel through Is, even when it is wrapped in
  // context text.
  const core::Error* sentinel = nullptr;
};

class RdpClientFailureTest : public RdpClientTest {
 protected:
  // Each failure case gets a fresh server and client, and Connect must fail with exactly the text
  // given.
  void Run(const FailureCase& f) {
    SCOPED_TRACE(f.name);
    FakeRdpServer server(f.script);
    auto c = ClientOf(server);
    ASSERT_TRUE(c);
    auto connected = c->Connect();
    ASSERT_FALSE(connected);
    EXPECT_EQ(connected.error().Text(), f.error);
    if (f.sentinel != nullptr) {
      EXPECT_TRUE(connected.error().Is(*f.sentinel));
    }
  }
};

// This helper and the two after it each change one field of the default script options.
ConnectionScriptOptions withLicense(std::vector<uint8_t> license) {
  ConnectionScriptOptions o;
  o.license = std::move(license);
  return o;
}

ConnectionScriptOptions withFinalization(std::vector<std::vector<uint8_t>> pdus) {
  ConnectionScriptOptions o;
  o.finalization = std::move(pdus);
  return o;
}

ConnectionScriptOptions withBlocks(bool core, bool network) {
  ConnectionScriptOptions o;
  o.blocks.core = core;
  o.blocks.network = network;
  return o;
}

// Each error is prefixed with the phase it occurred in. Standard RDP security and CredSSP are both
// refused with the same sentinel, while the success scripts select kProtocolSSL.
TEST_F(RdpClientFailureTest, ConnectionInitiation) {
  Run({"negotiation failure 5", {Expect(), Send(NegotiationFailure(5)), RecordUntilClosed()},
       "connection initiation: negotiation faliure: failureCode = 5"});
  Run({"standard RDP security selected", {Expect(), Send(NegotiationResponse(kProtocolRDP)), RecordUntilClosed()},
       "connection initiation: unsupported requested protocol", &ErrUnsupportedRequestedProtocol});
  Run({"CredSSP selected", {Expect(), Send(NegotiationResponse(kProtocolHybrid)), RecordUntilClosed()},
       "connection initiation: unsupported requested protocol", &ErrUnsupportedRequestedProtocol});
  Run({"no confirm", {Expect(), CloseConnection()}, "connection initiation: recieve connection response: EOF",
       &wire::ErrEndOfStream});
}

TEST_F(RdpClientFailureTest, BasicSettingsExchange) {
  // Builds the script up to and including the server's connect response, and the last step
  // defaults to recording until the client closes.
  auto upToResponse = [](std::vector<uint8_t> response, FakeRdpStep last = RecordUntilClosed()) {
    return FakeRdpScript{Expect(), Send(NegotiationResponse(kProtocolSSL)), StartTls(), Expect(), Send(response),
                         last};
  };
  Run({"no core block", upToResponse(ConnectResponse(ServerDataBlocks({.core = false}))),
       "basic settings exchange: server core data block missing"});
  Run({"no network block", upToResponse(ConnectResponse(ServerDataBlocks({.network = false}))),
       "basic settings exchange: server network data block missing"});
  Run({"connect refused", upToResponse(ConnectResponse(ServerDataBlocks({}), 2)),
       "basic settings exchange: unsuccessful MCS connect initial; result=2"});
  auto response = ConnectResponse(ServerDataBlocks({}));
  // Only the first 20 bytes of the response are sent before closing, so the read ends in EOF
  // wrapped with the phase name.
  Run({"closes mid-PDU", upToResponse(std::vector<uint8_t>(response.begin(), response.begin() + 20), CloseConnection()),
       "basic settings exchange: EOF", &wire::ErrEndOfStream});
}

TEST_F(RdpClientFailureTest, ChannelConnection) {
  Run({"disconnect instead of attach confirm",
       {Expect(), Send(NegotiationResponse(kProtocolSSL)), StartTls(), Expect(),
        Send(ConnectResponse(ServerDataBlocks({}))), Expect(2), Send(DisconnectProviderUltimatum()),
        RecordUntilClosed()},
       "channel connection: server MCS attach user confirm reponse: disconnect ultimatum",
       &mcs::ErrDisconnectUltimatum});
}

// Each unexpected licensing alert or message type has its own text. With licenseRequestFirst, a
// second message of type 1 after the request is refused.
TEST_F(RdpClientFailureTest, Licensing) {
  Run({"state transition 1", ConnectionScript(withLicense(LicenseErrorAlert(7, 1))),
       "licensing: unknown license state transition: 1"});
  Run({"error code 8", ConnectionScript(withLicense(LicenseErrorAlert(8, 2))),
       "licensing: unknown license error code: 8"});
  auto twice = withLicense(LicenseMessage(1));
  twice.licenseRequestFirst = true;
  Run({"license request twice", ConnectionScript(twice), "licensing: unknown license msg type: 1"});
  Run({"platform challenge", ConnectionScript(withLicense(LicenseMessage(2))),
       "licensing: unknown license msg type: 2"});
  Run({"not a licensing PDU", ConnectionScript(withLicense(Synchronize())),
       "licensing: server license error: bad license header"});
}

// During finalization a deactivate-all or an error info ends Connect, and save session info is
// refused here even though GetUpdate skips it after connecting.
TEST_F(RdpClientFailureTest, Finalization) {
  Run({"deactivate all", ConnectionScript(withFinalization({Synchronize(), DeactivateAll()})),
       "connection finalizatioin: deactivate all", &pdu::ErrDeactiateAll});
  Run({"error info", ConnectionScript(withFinalization({Synchronize(), ErrorInfo(9)})),
       "connection finalizatioin: server error info: 9"});
  Run({"save session info", ConnectionScript(withFinalization({SaveSessionInfo()})),
       "connection finalizatioin: unknown server message with pduType2 = 38"});
  Run({"unknown data PDU", ConnectionScript(withFinalization({DataPDU(41, Hex("00 00 00 00 00 00"))})),
       "connection finalizatioin: unknown data pdu: 41"});
}

// Each order must let Connect finish, and Control(1) shows that unexpected control actions are
// skipped.
TEST_F(RdpClientTest, FinalizationPDUsInAnyOrder) {
  const std::vector<std::vector<std::vector<uint8_t>>> orders = {
      {FontMap(), Control(2), Control(4), Synchronize()},
      {Control(4), FontMap(), Synchronize(), Control(2)},
      {Control(1), Control(2), Synchronize(), Control(4), FontMap()},  // other actions are ignored
  };
  for (const auto& order : orders) {
    FakeRdpServer server(ConnectionScript(withFinalization(order)));
    auto c = ClientOf(server);
    auto connected = c->Connect();
    EXPECT_TRUE(connected) << connected.error().Text();
  }
}

TEST_F(RdpClientTest, AnswersALicenseRequestThatItHasNoLicense) {
  ConnectionScriptOptions options;
  options.licenseRequestFirst = true;
  FakeRdpServer server(ConnectionScript(options));
  auto c = ClientOf(server);
  auto connected = c->Connect();
  ASSERT_TRUE(connected) << connected.error().Text();
  auto pdus = server.ClientPdus();
  // The answer is found by its 34-byte size and the 0x80 at offset 14, and then compared from that
  // offset on.
  auto answer = std::find_if(pdus.begin(), pdus.end(), [](const auto& pdu) { return pdu.size() > 15 && pdu[14] == 0x80 && pdu.size() == 34; });
  ASSERT_NE(answer, pdus.end());
  EXPECT_EQ(std::vector<uint8_t>(answer->begin() + 14, answer->end()),
            Hex("80 00 00 00 ff 03 10 00 02 00 00 00 02 00 00 00 04 00 00 00"));
}

TEST_F(RdpClientTest, AcceptsANewLicense) {
  FakeRdpServer server(ConnectionScript(withLicense(LicenseMessage(3))));
  auto c = ClientOf(server);
  auto connected = c->Connect();
  EXPECT_TRUE(connected) << connected.error().Text();
}

TEST_F(RdpClientTest, GetUpdateConsumesSlowPathPDUsBeforeAnUpdate) {
  auto update = BitmapUpdate(300);
  // GetUpdate must read past save session info, two error infos and a synchronize, and return the
  // update that follows.
  FakeRdpServer server(ConnectionScript(
      {}, {Send(SaveSessionInfo()), Send(ErrorInfo(8)), Send(ErrorInfo(0x1112)), Send(Synchronize()), Send(update),
           RecordUntilClosed()}));
  auto c = ClientOf(server);
  ASSERT_TRUE(c->Connect());
  auto got = c->GetUpdate();
  ASSERT_TRUE(got) << got.error().Text();
  EXPECT_EQ(dataOf(*got), updateArrayOf(update));
  auto log = Log();
  // An error info code the client has no name for is logged as unknown, while 0x1112 is logged by
  // its name.
  EXPECT_NE(log.find("received error info: unknown code: 8"), std::string::npos);
  EXPECT_NE(log.find("received error info: ERRINFO_SECURITYDATATOOSHORT3"), std::string::npos);
}

TEST_F(RdpClientTest, GetUpdateReturnsDeactivateAllUnwrapped) {
  FakeRdpServer server(ConnectionScript({}, {Send(BitmapUpdate(10)), Send(DeactivateAll()), RecordUntilClosed()}));
  auto c = ClientOf(server);
  ASSERT_TRUE(c->Connect());
  ASSERT_TRUE(c->GetUpdate());
  auto got = c->GetUpdate();
  ASSERT_FALSE(got);
  // This error is returned as the sentinel itself with no "get X.224 update" context, unlike other
  // slow-path errors.
  EXPECT_TRUE(got.error().Is(pdu::ErrDeactiateAll));
  EXPECT_EQ(got.error().Text(), "deactivate all");
}

TEST_F(RdpClientTest, GetUpdateHandsOnASlowPathBitmapUpdateInFastPathForm) {
  // One 2x1 rectangle at (0,0), 16 bits per pixel, uncompressed, 4 bytes of pixels.
  auto bitmapData = Hex("01 00 01 00  00 00 00 00 01 00 00 00 02 00 01 00 10 00 00 00 04 00 aa bb cc dd");
  FakeRdpServer server(ConnectionScript({}, {Send(DataPDU(2, bitmapData)), RecordUntilClosed()}));
  auto c = ClientOf(server);
  ASSERT_TRUE(c->Connect());
  auto got = c->GetUpdate();
  ASSERT_TRUE(got) << got.error().Text();
  // The bitmap data is 26 bytes, so the fast-path form is 01, then 26 as the little-endian 1a 00,
  // then the data unchanged.
  auto expected = Hex("01 1a 00");
  expected.insert(expected.end(), bitmapData.begin(), bitmapData.end());
  EXPECT_EQ(dataOf(*got), expected);
}

TEST_F(RdpClientTest, GetUpdateWrapsOtherSlowPathErrors) {
  FakeRdpServer server(ConnectionScript({}, {Send(DataPDU(2, Hex("03 00 00 00"))), RecordUntilClosed()}));
  auto c = ClientOf(server);
  ASSERT_TRUE(c->Connect());
  auto got = c->GetUpdate();
  ASSERT_FALSE(got);
  // The same data PDU type 2 is refused when its content differs from the bitmap above, and the
  // error is wrapped with "get X.224 update".
  EXPECT_EQ(got.error().Text(), "get X.224 update: unknown data pdu: 2");
}

TEST_F(RdpClientTest, PeerClosingMidUpdateEndsGetUpdate) {
  auto update = BitmapUpdate(5000);
  // Only 2000 of the 5000-byte update are sent before the server closes, so GetUpdate must fail
  // with end of stream instead of waiting.
  FakeRdpServer server(ConnectionScript({}, {Send(std::vector<uint8_t>(update.begin(), update.begin() + 2000)),
                                             CloseConnection()}));
  auto c = ClientOf(server);
  ASSERT_TRUE(c->Connect());
  auto got = c->GetUpdate();
  ASSERT_FALSE(got);
  EXPECT_TRUE(got.error().Is(wire::ErrEndOfStream)) << got.error().Text();
}

TEST_F(RdpClientTest, CloseEndsAGetUpdateBlockedInAnotherThread) {
  // Pause leaves the server silent, so a GetUpdate can only end through Close.
  FakeRdpServer server(ConnectionScript({}, {Pause()}));
  auto c = ClientOf(server);
  ASSERT_TRUE(c->Connect());
  auto reader = std::async(std::launch::async, [&] { return c->GetUpdate(); });
  EXPECT_EQ(reader.wait_for(100ms), std::future_status::timeout);  // blocked: the server sends nothing
  ASSERT_TRUE(c->Close());
  // Close from this thread must wake the blocked reader with net::ErrClosed within 5 seconds.
  ASSERT_EQ(reader.wait_for(5s), std::future_status::ready);
  auto got = reader.get();
  ASSERT_FALSE(got);
  EXPECT_TRUE(got.error().Is(net::ErrClosed)) << got.error().Text();
  // A second Close still succeeds, and input after Close fails with net::ErrClosed.
  EXPECT_TRUE(c->Close());  // again: nothing left to do
  EXPECT_TRUE(c->SendInputEvent(Hex("00 1e")).error().Is(net::ErrClosed));
}

TEST_F(RdpClientTest, InputFromTwoThreadsNeverInterleaves) {
  FakeRdpServer server(ConnectionScript({}, {RecordUntilClosed()}));
  auto c = ClientOf(server);
  ASSERT_TRUE(c->Connect());
  size_t before = server.ClientPdus().size();
  constexpr int kEach = 300;
  std::vector<uint8_t> keyboard = Hex("00 1e");
  std::vector<uint8_t> large(500, 0x20);  // long enough for the two-byte length form
  // Each thread sends its event kEach times and stops at the first failure, returning false.
  auto sender = [&](const std::vector<uint8_t>& event) {
    for (int i = 0; i < kEach; ++i) {
      if (!c->SendInputEvent(event)) return false;
    }
    return true;
  };
  auto a = std::async(std::launch::async, sender, keyboard);
  auto b = std::async(std::launch::async, sender, large);
  EXPECT_TRUE(a.get());
  EXPECT_TRUE(b.get());
  // Both threads together must produce 2 * kEach = 600 PDUs.
  ASSERT_TRUE(server.WaitForClientPdus(before + 2 * kEach, 10s));
  auto pdus = server.ClientPdus();
  int keys = 0, mice = 0;
  // Only PDUs after the connection sequence are counted. A PDU that mixed bytes of both events
  // would match neither pattern and leave a count short.
  for (size_t i = before; i < pdus.size(); ++i) {
    if (pdus[i] == Hex("04 04 00 1e")) ++keys;
    // 503 is the 500 event bytes after a three-byte header, which must start with 04.
    if (pdus[i].size() == 503 && pdus[i][0] == 0x04 && std::equal(large.begin(), large.end(), pdus[i].begin() + 3)) {
      ++mice;
    }
  }
  EXPECT_EQ(keys, kEach);
  EXPECT_EQ(mice, kEach);
}

}  // namespace
}  // namespace rdp
