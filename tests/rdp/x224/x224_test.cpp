/*
 * Tests the X.224 layer on top of a TPKT protocol over an in-memory stream, checking the exact
 * bytes written and the errors returned. Connect sends the caller's negotiation request inside a
 * connection-request TPDU. It then receives one TPKT packet, validates it as a connection confirm
 * and returns a reader positioned after the seven-byte confirm header. Send and Receive wrap and
 * unwrap data TPDUs with the three-byte header 02 f0 80. Errors are matched by identity with Is,
 * and Connect errors are also matched by their prefixed message text.
 */
#include "rdp/x224/x224.h"

#include <gtest/gtest.h>

#include "rdp/pdu/negotiation.h"
#include "support/hex.h"
#include "support/rdp_memory_stream.h"

namespace rdp::x224 {
namespace {

using testing_support::Hex;
using testing_support::RdpMemoryStream;

// The negotiation request this client sends: TLS only, no cookie, no token.
std::vector<uint8_t> tlsRequest() {
  // RequestedProtocols, set to kSSL, is the only field changed; the rest keep their defaults.
  pdu::ClientConnectionRequest request;
  request.NegotiationRequest.RequestedProtocols.value = pdu::NegotiationProtocol::kSSL;
  return request.Serialize();
}

// The reply length 0x13 is 19 bytes: four TPKT bytes, seven confirm header bytes and the eight
// bytes left in the returned reader.
TEST(X224, ConnectSendsTheNineteenByteConnectionRequest) {
  RdpMemoryStream stream(Hex("03 00 00 13 0e d0 00 00 12 34 00 02 00 08 00 01 00 00 00"));
  tpkt::Protocol tpkt(stream);
  Protocol x224(tpkt);
  auto reply = x224.Connect(tlsRequest());
  ASSERT_TRUE(reply) << reply.error().Text();
  ASSERT_EQ(stream.Writes().size(), 1u);
  EXPECT_EQ(stream.Writes()[0], Hex("03 00 00 13 0e e0 00 00 00 00 00 01 00 08 00 01 00 00 00"));
  auto rest = reply->Rest();
  EXPECT_EQ(std::vector<uint8_t>(rest.begin(), rest.end()), Hex("02 00 08 00 01 00 00 00"));
}

struct ConfirmCase {
  const char* name;
  const char* tpdu;  // the TPKT payload
  const core::Error* error;
};

// The first byte of each TPDU is its length indicator. A length other than 0x0e is rejected as too
// small, even one too many. The d5 code passes like d0, and the e0 request code is refused.
const ConfirmCase kConfirmCases[] = {
    {"confirm code with low nibble", "0e d5 00 00 00 00 00 02 00 08 00 01 00 00 00", nullptr},
    {"no negotiation reply", "06 d0 00 00 00 00 00", &ErrSmallConnectionConfirmLength},
    {"length one too many", "0f d0 00 00 00 00 00 02 00 08 00 01 00 00 00 00", &ErrSmallConnectionConfirmLength},
    {"connection request code", "0e e0 00 00 00 00 00 02 00 08 00 01 00 00 00", &ErrWrongConnectionConfirmCode},
    {"cut after the code", "0e d0 00", &wire::ErrShortRead},
};

TEST(X224, ConnectionConfirmTable) {
  for (const auto& c : kConfirmCases) {
    SCOPED_TRACE(c.name);
    auto tpdu = Hex(c.tpdu);
    // The single TPKT length byte is the TPDU size plus four. Every TPDU here is short enough to
    // fit in one byte.
    std::vector<uint8_t> packet = {0x03, 0x00, 0x00, static_cast<uint8_t>(tpdu.size() + 4)};
    packet.insert(packet.end(), tpdu.begin(), tpdu.end());
    RdpMemoryStream stream(packet);
    tpkt::Protocol tpkt(stream);
    Protocol x224(tpkt);
    auto reply = x224.Connect(tlsRequest());
    if (c.error == nullptr) {
      EXPECT_TRUE(reply) << reply.error().Text();
      continue;
    }
    ASSERT_FALSE(reply);
    EXPECT_TRUE(reply.error().Is(*c.error));
    // Validation errors come back prefixed with this context, so the text check pins the wording
    // as well as the kind of error.
    EXPECT_EQ(reply.error().Text(), "server connection confirm: " + c.error->Text());
  }
}

// With no bytes to read, the failure comes from the TPKT receive, which carries its own prefix,
// not the confirm one.
TEST(X224, ConnectReportsAMissingConfirm) {
  RdpMemoryStream stream({});
  tpkt::Protocol tpkt(stream);
  Protocol x224(tpkt);
  auto reply = x224.Connect(tlsRequest());
  ASSERT_FALSE(reply);
  EXPECT_TRUE(reply.error().Is(wire::ErrEndOfStream));
  EXPECT_EQ(reply.error().Text(), "recieve connection response: EOF");
}

TEST(X224, SendWrapsPayloadInDataTpdu) {
  RdpMemoryStream stream({});
  tpkt::Protocol tpkt(stream);
  Protocol x224(tpkt);
  ASSERT_TRUE(x224.Send(Hex("28")));
  ASSERT_EQ(stream.Writes().size(), 1u);
  // The payload 28 gains the three data header bytes, so the TPKT length is 4 + 3 + 1 = 8.
  EXPECT_EQ(stream.Writes()[0], Hex("03 00 00 08 02 f0 80 28"));
}

struct DataCase {
  const char* name;
  const char* packet;
  const char* payload;  // null: fails
  const core::Error* error;
};

// A first header byte other than 02 fails with ErrWrongDataLength. A third byte of 00 is accepted
// as well as 80. A packet too short for the header fails with ErrShortRead.
const DataCase kDataCases[] = {
    {"data tpdu", "03 00 00 09 02 f0 80 aa bb", "aa bb", nullptr},
    {"only LI is checked", "03 00 00 08 02 f0 00 cc", "cc", nullptr},
    {"wrong LI", "03 00 00 08 03 f0 80 cc", nullptr, &ErrWrongDataLength},
    {"header cut short", "03 00 00 06 02 f0", nullptr, &wire::ErrShortRead},
};

TEST(X224, ReceiveTable) {
  for (const auto& c : kDataCases) {
    SCOPED_TRACE(c.name);
    RdpMemoryStream stream(Hex(c.packet));
    tpkt::Protocol tpkt(stream);
    Protocol x224(tpkt);
    auto r = x224.Receive();
    if (c.payload != nullptr) {
      ASSERT_TRUE(r) << r.error().Text();
      auto rest = r->Rest();
      EXPECT_EQ(std::vector<uint8_t>(rest.begin(), rest.end()), Hex(c.payload));
    } else {
      ASSERT_FALSE(r);
      EXPECT_TRUE(r.error().Is(*c.error)) << r.error().Text();
    }
  }
}

}  // namespace
}  // namespace rdp::x224
