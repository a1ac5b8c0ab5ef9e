/*
 * Checks the MCS domain exchanges the client drives (Erect Domain, Attach User, Channel Join and
 * Send Data) and the parsing of received Send Data indications. Each test builds the full layer
 * stack over an in-memory stream that holds the server's replies. It then compares what was
 * written and the result, or the exact error text and sentinel.
 */
#include "rdp/mcs/domain_pdu.h"

#include <gtest/gtest.h>

#include "rdp/mcs/mcs.h"
#include "support/hex.h"
#include "support/rdp_memory_stream.h"

namespace rdp::mcs {
namespace {

using testing_support::Hex;
using testing_support::RdpMemoryStream;

std::vector<uint8_t> slowPath(const std::vector<std::string>& payloads) {
  std::vector<uint8_t> out;
  for (const auto& hex : payloads) {
    auto payload = Hex(hex);
    // Seven header bytes are added, so a 4-byte payload gives a length of 11, written big-endian
    // in bytes 2 and 3.
    size_t length = payload.size() + 7;
    std::vector<uint8_t> packet = {0x03, 0x00, static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length),
                                   0x02, 0xF0, 0x80};
    out.insert(out.end(), packet.begin(), packet.end());
    out.insert(out.end(), payload.begin(), payload.end());
  }
  return out;
}

// The MCS layer over a stream that delivers `payloads`, one slow-path packet each.
struct Stack {
  explicit Stack(const std::vector<std::string>& payloads) : stream(slowPath(payloads)) {}
  // Members are initialized in declaration order and each layer takes the one before it, so the
  // stream must stay first.
  RdpMemoryStream stream;
  tpkt::Protocol tpkt{stream};
  x224::Protocol x224{tpkt};
  Protocol mcs{x224};

  // What the client wrote, without the TPKT and X.224 headers.
  std::vector<std::vector<uint8_t>> sent() const {
    std::vector<std::vector<uint8_t>> out;
    // Drops the 4-byte TPKT header and the 3-byte X.224 header from every write.
    for (const auto& w : stream.Writes()) out.emplace_back(w.begin() + 7, w.end());
    return out;
  }
};

TEST(McsDomain, ErectDomainRequest) {
  Stack s({});
  ASSERT_TRUE(s.mcs.ErectDomain());
  ASSERT_EQ(s.stream.Writes().size(), 1u);
  EXPECT_EQ(s.stream.Writes()[0], Hex("03 00 00 0c 02 f0 80 04 01 00 01 00"));
}

TEST(McsDomain, AttachUserYieldsTheUserId) {
  // The confirm carries 00 06 as its initiator, and the client reports 1007, which is that value
  // plus 1001.
  Stack s({"2e 00 00 06"});
  auto user = s.mcs.AttachUser();
  ASSERT_TRUE(user) << user.error().Text();
  EXPECT_EQ(*user, 1007);
  EXPECT_EQ(s.sent(), std::vector<std::vector<uint8_t>>{Hex("28")});
}

struct FailureCase {
  const char* name;
  std::vector<std::string> replies;
  const char* error;
  const core::Error* sentinel;
};

TEST(McsDomain, AttachUserFailures) {
  // The application numbers in the errors are the first byte shifted right by two: 0x3e gives 15,
  // 0x08 gives 2, and 0x21 gives 8, the disconnect ultimatum.
  const FailureCase cases[] = {
      {"result not 0", {"2e 01 00 06"}, "unsuccessful MCS attach user; result=1", nullptr},
      {"no initiator", {"2e 01"}, "server MCS attach user confirm reponse: short read", nullptr},
      {"channel join confirm instead", {"3e 00 00 06 03 eb 03 eb"},
       "server MCS attach user confirm reponse: unexpected domain application: application=15",
       &ErrUnexpectedDomainApplication},
      {"disconnect ultimatum", {"21 80"}, "server MCS attach user confirm reponse: disconnect ultimatum",
       &ErrDisconnectUltimatum},
      {"unknown application", {"08"}, "server MCS attach user confirm reponse: unknown domain application: application=2",
       &ErrUnknownDomainApplication},
      {"nothing", {}, "EOF", &wire::ErrEndOfStream},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Stack s(c.replies);
    auto user = s.mcs.AttachUser();
    ASSERT_FALSE(user);
    EXPECT_EQ(user.error().Text(), c.error);
    if (c.sentinel) {
      EXPECT_TRUE(user.error().Is(*c.sentinel));
    }
  }
}

TEST(McsDomain, JoinChannelsSendsOneRequestPerEntry) {
  // The confirm may leave out the channel id.
  Stack s({"3e 00 00 06 03 eb", "3e 00 00 06 03 ef 03 ef"});
  // The first confirm stops after the initiator. Each request is 38, then initiator 00 06 for user
  // 1007, then the channel id: 03 eb for 1003 and 03 ef for 1007.
  ASSERT_TRUE(s.mcs.JoinChannels(1007, {{"global", 1003}, {"user", 1007}}));
  EXPECT_EQ(s.sent(), (std::vector<std::vector<uint8_t>>{Hex("38 00 06 03 eb"), Hex("38 00 06 03 ef")}));
}

TEST(McsDomain, JoinChannelsWithAnEmptyTableSendsNothing) {
  Stack s({});
  // Any read from the empty stream would fail, so success also shows that nothing was read.
  ASSERT_TRUE(s.mcs.JoinChannels(1007, {}));
  EXPECT_TRUE(s.stream.Writes().empty());
}

TEST(McsDomain, JoinChannelsFailures) {
  const FailureCase cases[] = {
      {"result not 0", {"3e 01 00 06 03 eb 03 eb"}, "unsuccessful MCS channel join confirm for channel=global; result=1",
       nullptr},
      {"attach user confirm instead", {"2e 00 00 06"},
       "server MCS channel join confirm reponse: unexpected domain application: application=11",
       &ErrUnexpectedDomainApplication},
      {"cut short", {"3e 00 00"}, "server MCS channel join confirm reponse: short read", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Stack s(c.replies);
    auto joined = s.mcs.JoinChannels(1007, {{"global", 1003}});
    ASSERT_FALSE(joined);
    EXPECT_EQ(joined.error().Text(), c.error);
    if (c.sentinel) {
      EXPECT_TRUE(joined.error().Is(*c.sentinel));
    }
  }
}

TEST(McsDomain, SendDataRequestOf300Bytes) {
  Stack s({});
  std::vector<uint8_t> data(300, 0xAB);
  ASSERT_TRUE(s.mcs.Send(1007, 1003, data));
  auto sent = s.sent();
  ASSERT_EQ(sent.size(), 1u);
  ASSERT_EQ(sent[0].size(), 8u + 300u);
  // 64 opens the request, 00 06 is the initiator, 03 eb is channel 1003, and 70 is the next byte.
  // Then 81 2c gives the length 300, with the top bit marking the two-byte form.
  EXPECT_EQ(std::vector<uint8_t>(sent[0].begin(), sent[0].begin() + 8), Hex("64 00 06 03 eb 70 81 2c"));
}

TEST(McsDomain, ReceiveYieldsChannelAndData) {
  // 68 marks the indication, 00 01 is the initiator, 03 eb is channel 1003, 70 is the next byte,
  // and 05 is the data length.
  Stack s({"68 00 01 03 eb 70 05 01 02 03 04 05"});
  auto got = s.mcs.Receive();
  ASSERT_TRUE(got) << got.error().Text();
  EXPECT_EQ(got->ChannelId, 1003);
  auto rest = got->Data.Rest();
  EXPECT_EQ(std::vector<uint8_t>(rest.begin(), rest.end()), Hex("01 02 03 04 05"));
}

TEST(McsDomain, ReceiveFailures) {
  // 0x20 and 0x23 differ only in their low two bits, and both map to the ultimatum. Receive turns
  // down a send data request and an attach user confirm as unknown applications.
  const FailureCase cases[] = {
      {"ultimatum 20", {"20 80"}, "disconnect ultimatum", &ErrDisconnectUltimatum},
      {"ultimatum 23", {"23 80"}, "disconnect ultimatum", &ErrDisconnectUltimatum},
      {"send data request", {"64 00 06 03 eb 70 01 00"}, "unknown domain application: application=25",
       &ErrUnknownDomainApplication},
      {"attach user confirm", {"2e 00 00 06"}, "unknown domain application: application=11",
       &ErrUnknownDomainApplication},
      {"data length beyond the packet", {"68 00 01 03 eb 70 06 01 02 03 04 05"}, "short read", &wire::ErrShortRead},
      {"header cut short", {"68 00 01 03"}, "short read", &wire::ErrShortRead},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Stack s(c.replies);
    auto got = s.mcs.Receive();
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error().Text(), c.error);
    if (c.sentinel) {
      EXPECT_TRUE(got.error().Is(*c.sentinel));
    }
  }
}

}  // namespace
}  // namespace rdp::mcs
