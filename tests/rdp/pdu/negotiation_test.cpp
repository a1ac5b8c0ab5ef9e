/*
 * Checks negotiation PDUs: the client connection request with its optional routing token or cookie
 * line and its 8-byte negotiation request, and the correlation info block. It also checks reading
 * the server connection confirm and the text forms of protocol, response flag and failure code
 * values.
 */
#include "rdp/pdu/negotiation.h"

#include <gtest/gtest.h>

#include "support/hex.h"

namespace rdp::pdu {
namespace {

using testing_support::Hex;

struct RequestCase {
  const char* name;
  std::string token;
  std::string cookie;
  uint8_t flags;
  std::string expected;
};

TEST(Negotiation, ClientConnectionRequestTable) {
  // The token or cookie line ends in one 0d 0a, never two, and a token is trimmed of line ends and
  // replaces the cookie. The request is type 01, flags, length 8 and 4 protocol bytes, where kSSL
  // is 1. Flag 0x08 appends a 36-byte (0x24) block of type 06, whose 16-byte id and 16 trailing
  // bytes are zero when no id is set.
  const RequestCase cases[] = {
      {"tls only", "", "", 0, "01 00 08 00 01 00 00 00"},
      {"cookie", "", "user", 0, "436f6f6b69653a206d737473686173683d75736572 0d0a 01 00 08 00 01 00 00 00"},
      {"cookie already ending in a line end", "", "user\r\n", 0,
       "436f6f6b69653a206d737473686173683d75736572 0d0a 01 00 08 00 01 00 00 00"},
      {"token wins over cookie", "\r\ntok\r\n", "user", 0, "746f6b 0d0a 01 00 08 00 01 00 00 00"},
      {"correlation info without id", "", "", 0x08,
       "01 08 08 00 01 00 00 00 06 00 24 00" + std::string(64, '0')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ClientConnectionRequest request;
    request.RoutingToken = c.token;
    request.Cookie = c.cookie;
    request.NegotiationRequest.Flags = c.flags;
    request.NegotiationRequest.RequestedProtocols.value = NegotiationProtocol::kSSL;
    EXPECT_EQ(request.Serialize(), Hex(c.expected));
  }
}

TEST(Negotiation, CorrelationIdIsWrittenWhenPresent) {
  CorrelationInfo info;
  info.CorrelationID = std::array<uint8_t, 16>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  wire::Writer w;
  info.Serialize(w);
  // The 16 id bytes follow the 4-byte header, then 16 zero bytes fill the block out to 36.
  EXPECT_EQ(w.Data(), Hex("06 00 24 00 0102030405060708090a0b0c0d0e0f10" + std::string(32, '0')));
}

TEST(Negotiation, ServerConnectionConfirmReadsFourFields) {
  auto bytes = Hex("03 00 08 00 05 00 00 00");
  wire::Reader r(bytes);
  ServerConnectionConfirm confirm;
  ASSERT_TRUE(confirm.Deserialize(r));
  EXPECT_TRUE(confirm.Type.IsFailure());
  // The bytes are type 03, flags 00, length 8 and code 5. Type 03 is a failure, and FailureCode
  // reads the last field as the code.
  EXPECT_EQ(confirm.length, 8);
  EXPECT_EQ(confirm.FailureCode().String(), "HYBRID_REQUIRED_BY_SERVER");
}

TEST(Negotiation, ServerConnectionConfirmCutShortFails) {
  auto bytes = Hex("02 00 08 00 01 00 00");
  wire::Reader r(bytes);
  ServerConnectionConfirm confirm;
  auto parsed = confirm.Deserialize(r);
  ASSERT_FALSE(parsed);
  // Seven bytes leave only three for the 4-byte last field, so the error has the identity of
  // wire::ErrShortRead.
  EXPECT_TRUE(parsed.error().Is(wire::ErrShortRead));
}

TEST(Negotiation, ProtocolPredicatesCompareTheWholeValue) {
  EXPECT_TRUE(NegotiationProtocol{0}.IsRDP());
  EXPECT_TRUE(NegotiationProtocol{1}.IsSSL());
  // 3 matches neither predicate, because each tests equality, not set bits.
  EXPECT_FALSE(NegotiationProtocol{3}.IsSSL());
  EXPECT_FALSE(NegotiationProtocol{3}.IsHybrid());
  EXPECT_TRUE(NegotiationProtocol{8}.IsHybridEx());
}

TEST(Negotiation, ResponseFlagTexts) {
  const std::pair<uint8_t, const char*> cases[] = {
      {0x00, ""},
      {0x04, ""},
      {0x09, "EXTENDED_CLIENT_DATA_SUPPORTED, RESTRICTED_ADMIN_MODE_SUPPORTED"},
      {0x1F,
       "EXTENDED_CLIENT_DATA_SUPPORTED, DYNVC_GFX_PROTOCOL_SUPPORTED, RESTRICTED_ADMIN_MODE_SUPPORTED, "
       "REDIRECTED_AUTHENTICATION_MODE_SUPPORTED"},
  };
  // String names each set flag bit, joined by ", ". 0x04 has no name and adds nothing, so 0x1F
  // gives four names for five bits.
  for (const auto& [value, text] : cases) EXPECT_EQ(NegotiationResponseFlag{value}.String(), text);
}

TEST(Negotiation, FailureCodeTexts) {
  EXPECT_EQ(NegotiationFailureCode{1}.String(), "SSL_REQUIRED_BY_SERVER");
  EXPECT_EQ(NegotiationFailureCode{6}.String(), "SSL_WITH_USER_AUTH_REQUIRED_BY_SERVER");
  EXPECT_EQ(NegotiationFailureCode{7}.String(), "");
  // Only codes with a name give text, so 0 and 7 give an empty string.
  EXPECT_EQ(NegotiationFailureCode{0}.String(), "");
}

}  // namespace
}  // namespace rdp::pdu
