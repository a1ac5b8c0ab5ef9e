/*
 * Checks the client info packet that NewClientInfo builds from domain, user and password. It has a
 * 12-byte lead, five 16-bit byte counts, then five UTF-16LE texts that each end in a 2-byte
 * terminator, then a fixed tail. Serialize returns an expected value, which fails instead of
 * writing a count that overflows.
 */
#include "rdp/pdu/client_info.h"

#include <gtest/gtest.h>

#include <string>

#include "support/hex.h"

namespace {

using rdp::pdu::NewClientInfo;
using testing_support::Concat;
using testing_support::Hex;
using testing_support::ToHex;

// Everything after the five texts: address family, empty client address and
// directory, zero time zone, session id and performance flags.
std::vector<uint8_t> tail() {
  // The tail is 10 bytes of address family and the two empty texts with their counts, 172 zero
  // bytes of time zone, then 4 bytes each of session id and performance flags: 190 bytes in all.
  return Concat({Hex("02 00 02 00 00 00 02 00 00 00"), std::vector<uint8_t>(172, 0), Hex("00 00 00 00 00 00 00 00")});
}

TEST(ClientInfo, EmptyTextsGive222Bytes) {
  auto bytes = NewClientInfo("", "", "").Serialize();
  ASSERT_TRUE(bytes) << bytes.error().Text();
  auto expected = Concat({Hex("40 00 00 00  00 00 00 00  1b 01 00 00"),
                          Hex("00 00 00 00 00 00 00 00 00 00"),  // five counts
                          Hex("00 00 00 00 00 00 00 00 00 00"),  // five terminators
                          tail()});
  // 12 + 10 + 10 + 190 = 222; each empty text still takes its 2-byte terminator.
  EXPECT_EQ(bytes->size(), 222u);
  EXPECT_EQ(ToHex(*bytes), ToHex(expected));
}

TEST(ClientInfo, TextsTable) {
  struct Case {
    std::string name;
    std::string domain, user, password;
    std::vector<uint8_t> countsAndTexts;  // from cbDomain to the end of WorkingDir
  };
  // Counts are in bytes and leave out the terminator. "  a b  " is trimmed to three characters, so
  // 6 bytes, and the four UTF-8 bytes become the surrogate pair d83d de00, so 4 bytes.
  const std::vector<Case> cases = {
      {"one-character user and password", "", "a", "b",
       Hex("00 00 02 00 02 00 00 00 00 00  00 00 61 00 00 00 62 00 00 00 00 00 00 00")},
      {"spaces cut from both ends", "", "  a b  ", "",
       Hex("00 00 06 00 00 00 00 00 00 00  00 00 61 00 20 00 62 00 00 00 00 00 00 00 00 00")},
      {"only spaces count as empty", "   ", "", " ",
       Hex("00 00 00 00 00 00 00 00 00 00  00 00 00 00 00 00 00 00 00 00")},
      {"surrogate pair counts 4 bytes", "", "\xF0\x9F\x98\x80", "",
       Hex("00 00 04 00 00 00 00 00 00 00  00 00 3d d8 00 de 00 00 00 00 00 00 00 00")},
      {"domain comes first", "d", "", "",
       Hex("02 00 00 00 00 00 00 00 00 00  64 00 00 00 00 00 00 00 00 00 00 00")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto bytes = NewClientInfo(c.domain, c.user, c.password).Serialize();
    ASSERT_TRUE(bytes) << bytes.error().Text();
    auto expected = Concat({Hex("40 00 00 00 00 00 00 00 1b 01 00 00"), c.countsAndTexts, tail()});
    EXPECT_EQ(ToHex(*bytes), ToHex(expected));
  }
}

TEST(ClientInfo, OneCharacterNamesGive226Bytes) {
  auto bytes = NewClientInfo("", "a", "b").Serialize();
  ASSERT_TRUE(bytes);
  // Each one-character text adds 2 bytes to the 222 of the empty case.
  EXPECT_EQ(bytes->size(), 226u);
  auto prefix = Hex("40 00 00 00 00 00 00 00 1B 01 00 00 00 00 02 00 02 00 00 00 00 00");
  // The first 22 bytes are the 12-byte lead and the five counts, where user and password both
  // count 2.
  EXPECT_EQ(ToHex({bytes->begin(), bytes->begin() + 22}), ToHex(prefix));
}

TEST(ClientInfo, PerformanceFlagsAreLast) {
  auto info = NewClientInfo("", "", "");
  info.InfoPacket.ExtraInfo.PerformanceFlags = 0x01020304;
  auto bytes = info.Serialize();
  ASSERT_TRUE(bytes);
  // 0x01020304 is written little-endian as the packet's last four bytes.
  EXPECT_EQ(ToHex({bytes->end() - 4, bytes->end()}), "04 03 02 01");
}

// A count is 16 bits; a text that does not fit must not go out with a count that wrapped.
TEST(ClientInfo, TextTooLongForItsCountFails) {
  auto bytes = NewClientInfo("", std::string(0x8000, 'x'), "").Serialize();
  ASSERT_FALSE(bytes);
  // 0x8000 characters give 0x10000 = 65536 bytes, one past what a 16-bit count holds. 0x7FFF
  // characters give 65534 bytes, which fits.
  EXPECT_EQ(bytes.error().Text(), "logon text too long: 65536 bytes");
  EXPECT_TRUE(NewClientInfo("", std::string(0x7FFF, 'x'), "").Serialize());
}

}  // namespace
