/*
 * Tests the TPKT framing layer over an in-memory stream. Send must write the four-byte header and
 * the payload in one write. Receive must read the length in header bytes 2 and 3, which counts the
 * header itself, and return a reader over exactly the payload. One table of inputs drives both a
 * test that reads each input whole and a test that splits each good input at every byte offset, so
 * partial reads face the same expectations.
 */
#include "rdp/tpkt/tpkt.h"

#include <gtest/gtest.h>

#include <optional>

#include "support/hex.h"
#include "support/rdp_memory_stream.h"

namespace rdp::tpkt {
namespace {

using testing_support::Hex;
using testing_support::RdpMemoryStream;

// Copies whatever the reader has not consumed. It dereferences r, so call it only after the result
// is known to hold a value.
std::vector<uint8_t> payloadOf(const core::Result<wire::Reader>& r) {
  auto rest = r->Rest();
  return {rest.begin(), rest.end()};
}

// The length 0x0b is 11: four header bytes plus the seven payload bytes.
TEST(Tpkt, SendWritesHeaderAndPayloadInOneWrite) {
  RdpMemoryStream stream({});
  Protocol tpkt(stream);
  ASSERT_TRUE(tpkt.Send(Hex("0e e0 00 00 00 00 00")));
  ASSERT_EQ(stream.Writes().size(), 1u);
  EXPECT_EQ(stream.Writes()[0], Hex("03 00 00 0b 0e e0 00 00 00 00 00"));
}

struct ReceiveCase {
  const char* name;
  const char* input;
  std::optional<const char*> payload;  // nullopt: the receive fails
  const core::Error* error;
};

// The header length includes the header, so 0x08 means four payload bytes and 0x04 an empty
// payload. Lengths under 4 fail with ErrBadLength. A stream that ends before the header or the
// stated length is complete fails as end of stream.
const ReceiveCase kReceiveCases[] = {
    {"four byte payload", "03 00 00 08 01 02 03 04", "01 02 03 04", nullptr},
    {"version not checked", "07 00 00 08 aa bb cc dd", "aa bb cc dd", nullptr},
    {"empty payload", "03 00 00 04", "", nullptr},
    {"length below header", "03 00 00 03", std::nullopt, &ErrBadLength},
    {"zero length", "03 00 00 00", std::nullopt, &ErrBadLength},
    {"header cut short", "03 00", std::nullopt, &wire::ErrEndOfStream},
    {"payload cut short", "03 00 00 08 01 02", std::nullopt, &wire::ErrEndOfStream},
};

TEST(Tpkt, ReceiveTable) {
  for (const auto& c : kReceiveCases) {
    SCOPED_TRACE(c.name);
    RdpMemoryStream stream(Hex(c.input));
    Protocol tpkt(stream);
    auto r = tpkt.Receive();
    if (c.payload) {
      ASSERT_TRUE(r) << r.error().Text();
      EXPECT_EQ(payloadOf(r), Hex(*c.payload));
    } else {
      ASSERT_FALSE(r);
      EXPECT_TRUE(r.error().Is(*c.error)) << r.error().Text();
    }
  }
}

TEST(Tpkt, PacketSplitAtEveryBytePositionArrivesWhole) {
  for (const auto& c : kReceiveCases) {
    if (!c.payload) continue;
    auto input = Hex(c.input);
    // cut runs from 1 to size - 1, so each good case arrives as two reads split inside the header,
    // at its end or inside the payload.
    for (size_t cut = 1; cut < input.size(); ++cut) {
      SCOPED_TRACE(testing::Message() << c.name << " cut at " << cut);
      RdpMemoryStream stream(input, {cut});
      Protocol tpkt(stream);
      auto r = tpkt.Receive();
      ASSERT_TRUE(r) << r.error().Text();
      EXPECT_EQ(payloadOf(r), Hex(*c.payload));
    }
  }
}

TEST(Tpkt, TwoPacketsInOneReadComeOnePerReceive) {
  RdpMemoryStream stream(Hex("03 00 00 05 aa 03 00 00 06 bb cc"));
  Protocol tpkt(stream);
  auto first = tpkt.Receive();
  ASSERT_TRUE(first);
  EXPECT_EQ(payloadOf(first), Hex("aa"));
  auto second = tpkt.Receive();
  ASSERT_TRUE(second);
  EXPECT_EQ(payloadOf(second), Hex("bb cc"));
  // Both packets together use all 11 bytes, so nothing may be left unread.
  EXPECT_EQ(stream.Unread(), 0u);
}

}  // namespace
}  // namespace rdp::tpkt
