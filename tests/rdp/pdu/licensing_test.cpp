/*
 * Checks ServerLicenseError::Deserialize. It reads a 4-byte security header, then a preamble of
 * message type, flags and size, then error code, state transition and an error blob of type,
 * length and data. In these cases, fields cut short read as 0 without an error. Only a missing
 * security header or a blob with no bytes left fails, with the reader's short-read error.
 */
#include "rdp/pdu/licensing.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "support/hex.h"

namespace {

using rdp::pdu::ServerLicenseError;
using testing_support::Hex;
using testing_support::ToHex;

struct Case {
  std::string name;
  std::string input;
  std::string error;  // "short read" for the reader's end of data; empty: parses
  uint8_t msgType;
  uint32_t code;
  uint32_t transition;
  std::string blob;
};

TEST(ServerLicenseError, Table) {
  // Message content is read the same way for any type, as type 0x03 shows, with the missing
  // transition reading 0. Blob length 3 takes aa bb cc and leaves dd. Length 5 with one byte left
  // takes that byte, and length 5 with nothing left fails. Flags 0x0080 pass, 0x0280 and 0x0040
  // fail with bad license header, and ff ff in the high 16 bits is ignored.
  const std::vector<Case> cases = {
      {"valid client alert", "80 00 00 00 ff 03 10 00 07 00 00 00 02 00 00 00 04 00 00 00", "", 0xff, 7, 2, ""},
      {"new license, any content", "80 00 00 00 03 03 08 00 01 00 00 00", "", 0x03, 1, 0, ""},
      {"blob taken whole", "80 00 00 00 ff 03 13 00 07 00 00 00 02 00 00 00 04 00 03 00 aa bb cc dd", "", 0xff, 7, 2,
       "aa bb cc"},
      {"blob taken as far as the PDU goes", "80 00 00 00 ff 03 13 00 07 00 00 00 02 00 00 00 04 00 05 00 aa", "", 0xff, 7,
       2, "aa"},
      {"blob announced, nothing left", "80 00 00 00 ff 03 13 00 07 00 00 00 02 00 00 00 04 00 05 00", "short read", 0xff,
       7, 2, ""},
      {"ends after preamble", "80 00 00 00 ff 03 10 00", "", 0xff, 0, 0, ""},
      {"cut inside error code: the rest reads 0", "80 00 00 00 ff 03 10 00 07 00 00", "", 0xff, 0, 0, ""},
      {"cut inside preamble", "80 00 00 00 ff", "", 0xff, 0, 0, ""},
      {"further flag bits", "80 02 00 00 ff 03 10 00 07 00 00 00 02 00 00 00 04 00 00 00", "bad license header", 0, 0, 0,
       ""},
      {"info packet flag", "40 00 00 00 ff 03 10 00", "bad license header", 0, 0, 0, ""},
      {"high flags ignored", "80 00 ff ff ff 03 10 00 07 00 00 00 02 00 00 00", "", 0xff, 7, 2, ""},
      {"no security header", "80 00", "short read", 0, 0, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto input = Hex(c.input);
    rdp::wire::Reader r(input);
    ServerLicenseError pdu;
    auto status = pdu.Deserialize(r);
    if (!c.error.empty()) {
      ASSERT_FALSE(status);
      EXPECT_EQ(status.error().Text(), c.error);
      if (c.error == "short read") {
        // A short read must match both its text and the identity of wire::ErrShortRead.
        EXPECT_TRUE(status.error().Is(rdp::wire::ErrShortRead));
      }
      continue;
    }
    ASSERT_TRUE(status) << status.error().Text();
    EXPECT_EQ(pdu.Preamble.MsgType, c.msgType);
    EXPECT_EQ(pdu.ValidClientMessage.ErrorCode, c.code);
    EXPECT_EQ(pdu.ValidClientMessage.StateTransition, c.transition);
    EXPECT_EQ(ToHex(pdu.ValidClientMessage.ErrorInfo.BlobData), ToHex(Hex(c.blob)));
  }
}

TEST(ServerLicenseError, ValidClientFields) {
  auto input = Hex("80 00 00 00 ff 03 10 00 07 00 00 00 02 00 00 00 04 00 00 00");
  rdp::wire::Reader r(input);
  ServerLicenseError pdu;
  ASSERT_TRUE(pdu.Deserialize(r));
  // Preamble bytes ff 03 10 00 give type 0xff, flags 0x03 and size 0x10, which is the 16 bytes
  // from the preamble to the end.
  EXPECT_EQ(pdu.Preamble.Flags, 0x03);
  EXPECT_EQ(pdu.Preamble.MsgSize, 0x10);
  EXPECT_EQ(pdu.ValidClientMessage.ErrorInfo.BlobType, 4);
  EXPECT_EQ(pdu.ValidClientMessage.ErrorInfo.BlobLen, 0);
  // All 20 bytes were consumed.
  EXPECT_TRUE(r.Empty());
}

}  // namespace
