/*
 * Checks how fast-path input PDUs are serialized: a header byte packs action, event count and
 * flags, then comes a length that counts the whole PDU, then the event bytes. The length takes one
 * byte up to 127 and two bytes with the top bit set beyond that, and serializing fails once the
 * total no longer fits in 15 bits. The last test checks that the protocol puts one PDU on the
 * stream in a single write.
 */
#include "rdp/fastpath/input.h"

#include <gtest/gtest.h>

#include <string>

#include "rdp/fastpath/protocol.h"
#include "support/hex.h"
#include "support/rdp_memory_stream.h"

namespace {

using rdp::fastpath::InputEventPDU;
using rdp::fastpath::NewInputEventPDU;
using testing_support::Concat;
using testing_support::Hex;
using MemoryStream = testing_support::RdpMemoryStream;
using testing_support::ToHex;

// Bytes 0, 1, 2 and so on, wrapping after 255, so a shifted or cut body shows in the comparison.
std::vector<uint8_t> filled(size_t n) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(i);
  return v;
}

TEST(FastPathInput, OneEventTable) {
  struct Case {
    std::string name;
    std::vector<uint8_t> event;
    std::vector<uint8_t> expected;
  };
  // Totals include the header and length bytes: 125 event bytes plus 2 give 127, which still fits
  // one byte; 126 plus 3 give 129, written as 80 81; 0x7FFC plus 3 give 0x7FFF, written as ff ff.
  const std::vector<Case> cases = {
      {"keyboard event", Hex("00 1e"), Hex("04 04 00 1e")},
      {"mouse event", Hex("00 00 08 10 00 20 00"), Hex("04 09 00 00 08 10 00 20 00")},
      {"empty event", {}, Hex("04 02")},
      {"total 127 in one byte", filled(125), Concat({Hex("04 7f"), filled(125)})},
      {"total 129 in two bytes", filled(126), Concat({Hex("04 80 81"), filled(126)})},
      {"longest", filled(0x7FFC), Concat({Hex("04 ff ff"), filled(0x7FFC)})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto bytes = NewInputEventPDU(c.event).Serialize();
    ASSERT_TRUE(bytes) << bytes.error().Text();
    EXPECT_EQ(ToHex(*bytes), ToHex(c.expected));
  }
}

// The two-byte form caps the length at 15 bits; a longer browser message must
// fail rather than go out with a length that wrapped.
TEST(FastPathInput, TooLongFails) {
  // 0x7FFD event bytes plus three header bytes make 0x8000, the 32768 in the error text.
  auto event = filled(0x7FFD);
  auto bytes = NewInputEventPDU(event).Serialize();
  ASSERT_FALSE(bytes);
  EXPECT_EQ(bytes.error().Text(), "input pdu too long: 32768");
}

TEST(FastPathInput, HeaderPacksActionEventsAndFlags) {
  struct Case {
    uint8_t action, numEvents, flags, header;
  };
  // One event gives 0x04, so the count sits in bits 2 to 5. Fifteen events with flags 3 give 0x3c
  // | 0xc0 = 0xfc. Action 3 fills the low two bits. Sixteen events keep only the low four bits of
  // the count and give 0x00.
  for (auto c : {Case{0, 1, 0, 0x04}, Case{0, 15, 3, 0xfc}, Case{3, 0, 0, 0x03}, Case{0, 16, 0, 0x00}}) {
    InputEventPDU pdu{.action = c.action, .numEvents = c.numEvents, .flags = c.flags, .eventData = {}};
    auto bytes = pdu.Serialize();
    ASSERT_TRUE(bytes);
    EXPECT_EQ((*bytes)[0], c.header) << int(c.numEvents);
  }
}

TEST(FastPathInput, SerializeLength) {
  struct Case {
    size_t length;
    std::string expected;  // empty: fails
  };
  // 128 becomes 0x8000 | 128, written big-endian as 80 80. On failure nothing reaches the writer,
  // which is why the expected hex is empty.
  for (auto c : {Case{2, "02"}, Case{127, "7f"}, Case{128, "80 80"}, Case{0x7FFF, "ff ff"}, Case{0x8000, ""}}) {
    rdp::wire::Writer w;
    auto status = InputEventPDU::SerializeLength(c.length, w);
    EXPECT_EQ(bool(status), !c.expected.empty()) << c.length;
    EXPECT_EQ(ToHex(w.Data()), c.expected) << c.length;
  }
}

TEST(FastPathProtocol, SendWritesOnePDUInOneWrite) {
  MemoryStream conn({});
  rdp::fastpath::Protocol fastPath(conn);
  auto event = Hex("00 1e");
  ASSERT_TRUE(fastPath.Send(NewInputEventPDU(event)));
  ASSERT_EQ(conn.Writes().size(), 1u);
  EXPECT_EQ(ToHex(conn.Writes()[0]), "04 04 00 1e");
}

}  // namespace
