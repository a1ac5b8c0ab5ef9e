/*
 * Checks the parsing of fast-path update PDUs from a stream into a buffer the caller supplies. The
 * header byte is kept, a one- or two-byte length that counts the whole PDU gives the body size,
 * and bytes after the PDU stay in the stream. One table of cases is run whole, cut in two at every
 * position, and fed one byte per read, and each run must end the same way. The last test checks
 * that the protocol reuses a single buffer for consecutive updates.
 */
#include "rdp/fastpath/update.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "rdp/fastpath/protocol.h"
#include "support/hex.h"
#include "support/rdp_memory_stream.h"

namespace {

using rdp::fastpath::ErrUnexpectedX224;
using rdp::fastpath::Protocol;
using rdp::fastpath::UpdatePDU;
using testing_support::Concat;
using testing_support::Hex;
using MemoryStream = testing_support::RdpMemoryStream;
using testing_support::ToHex;

// A PDU of `length` bytes in the two-byte length form, body filled with a pattern.
std::vector<uint8_t> longPDU(size_t length) {
  // The top bit of the second byte marks the two-byte form. The length counts these three header
  // bytes, so longPDU(300) has a 297-byte body. The length fits only below 0x8000.
  std::vector<uint8_t> pdu{0x00, static_cast<uint8_t>(0x80 | (length >> 8)), static_cast<uint8_t>(length)};
  for (size_t i = 3; i < length; ++i) pdu.push_back(static_cast<uint8_t>(i));
  return pdu;
}

struct Case {
  std::string name;
  std::vector<uint8_t> input;
  // Expected on success: header byte, update array and what stays in the stream.
  uint8_t header;
  std::vector<uint8_t> data;
  std::vector<uint8_t> rest;
  // Expected on failure: a sentinel, or else an error text.
  std::optional<core::Error> sentinel;
  std::string error;
};

// The arguments follow the table layout; header comes last because most cases expect 0.
Case parses(std::string name, std::vector<uint8_t> input, std::vector<uint8_t> data,
            std::vector<uint8_t> rest = {}, uint8_t header = 0) {
  return {std::move(name), std::move(input), header, std::move(data), std::move(rest), std::nullopt, ""};
}

Case fails(std::string name, std::vector<uint8_t> input, std::string error) {
  return {std::move(name), std::move(input), 0, {}, {}, std::nullopt, std::move(error)};
}

Case failsWith(std::string name, std::vector<uint8_t> input, const core::Error& sentinel) {
  return {std::move(name), std::move(input), 0, {}, {}, sentinel, ""};
}

// In "one length byte" the length is 5, so 5 - 2 = 3 body bytes are taken and dd stays unread. 00
// c0 01 is 16385, one over the 16384 that longPDU builds at the limit. c0 sets both the checksum
// and the encryption bit and reports the checksum. 07 and 03 both carry 3 in their low two action
// bits and are taken as X.224 traffic.
std::vector<Case> cases() {
  auto at16384 = longPDU(16384);
  return {
      parses("one length byte", Hex("00 05 aa bb cc dd"), Hex("aa bb cc"), Hex("dd")),
      parses("two length bytes", Hex("00 80 06 aa bb cc"), Hex("aa bb cc")),
      parses("reserved bits kept in header", Hex("3c 03 01"), Hex("01"), {}, 0x3c),
      parses("empty update array", Hex("00 02 00 05"), {}, Hex("00 05")),
      parses("longest accepted", at16384, std::vector<uint8_t>(at16384.begin() + 3, at16384.end())),
      fails("one over the limit", Hex("00 c0 01"), "too big packet"),
      fails("largest two-byte length", Hex("00 ff ff"), "too big packet"),
      fails("checksum and encrypted: checksum first", Hex("c0 03 00"), "checksum not supported"),
      fails("checksum", Hex("40 03 00"), "checksum not supported"),
      fails("encrypted", Hex("80 03 00"), "encryption not supported"),
      failsWith("action bits 3", Hex("07 03 00"), ErrUnexpectedX224),
      failsWith("tpkt version byte", Hex("03 00 00 07"), ErrUnexpectedX224),
      fails("length below one-byte header", Hex("00 01 aa"), "packet length 1 shorter than its header"),
      fails("length below two-byte header", Hex("00 80 02 aa"), "packet length 2 shorter than its header"),
      failsWith("empty stream", {}, rdp::wire::ErrEndOfStream),
      failsWith("ends before length", Hex("00"), rdp::wire::ErrEndOfStream),
      failsWith("ends before length2", Hex("00 80"), rdp::wire::ErrEndOfStream),
      failsWith("ends inside body", Hex("00 06 aa bb"), rdp::wire::ErrEndOfStream),
  };
}

// What stays in the stream after the PDU.
std::vector<uint8_t> unread(MemoryStream& in) {
  // Sized from what is still unread, then filled through the stream's own reads, so the comparison
  // also shows those bytes can still be read.
  std::vector<uint8_t> rest(in.Unread());
  EXPECT_TRUE(rdp::wire::ReadFull(in, rest));
  return rest;
}

void expectOutcome(const Case& c, const core::Status& status, const UpdatePDU& pdu, MemoryStream& in,
                   const std::string& where) {
  SCOPED_TRACE(c.name + where);
  // A sentinel is matched by identity and an error by its exact text; only cases with neither must
  // succeed.
  if (c.sentinel) {
    ASSERT_FALSE(status);
    EXPECT_TRUE(status.error().Is(*c.sentinel)) << status.error().Text();
    return;
  }
  if (!c.error.empty()) {
    ASSERT_FALSE(status);
    EXPECT_EQ(status.error().Text(), c.error);
    return;
  }
  ASSERT_TRUE(status) << status.error().Text();
  EXPECT_EQ(pdu.fpOutputHeader, c.header);
  EXPECT_EQ(ToHex({pdu.Data.begin(), pdu.Data.end()}), ToHex(c.data));
  EXPECT_EQ(ToHex(unread(in)), ToHex(c.rest));
}

TEST(FastPathUpdate, Table) {
  for (const auto& c : cases()) {
    MemoryStream in(c.input);
    std::vector<uint8_t> buffer(Protocol::kUpdateBufferSize);
    UpdatePDU pdu;
    auto status = pdu.Deserialize(in, buffer);
    expectOutcome(c, status, pdu, in, "");
  }
}

// A PDU arriving in two pieces, cut at any byte, parses the same.
TEST(FastPathUpdate, SplitAtEveryPosition) {
  for (const auto& c : cases()) {
    if (c.input.size() > 64) continue;  // the long cases add nothing but time
    // Cuts run from 1 to one before the end, so each piece holds at least one byte.
    for (size_t cut = 1; cut < c.input.size(); ++cut) {
      MemoryStream in(c.input, {cut});
      std::vector<uint8_t> buffer(Protocol::kUpdateBufferSize);
      UpdatePDU pdu;
      auto status = pdu.Deserialize(in, buffer);
      expectOutcome(c, status, pdu, in, " cut at " + std::to_string(cut));
    }
  }
}

TEST(FastPathUpdate, ByteByByte) {
  for (const auto& c : cases()) {
    if (c.input.size() > 64) continue;
    std::vector<size_t> cuts;
    // A cut after every byte, so each read yields a single byte.
    for (size_t i = 1; i < c.input.size(); ++i) cuts.push_back(i);
    MemoryStream in(c.input, cuts);
    std::vector<uint8_t> buffer(Protocol::kUpdateBufferSize);
    UpdatePDU pdu;
    auto status = pdu.Deserialize(in, buffer);
    expectOutcome(c, status, pdu, in, " byte by byte");
  }
}

TEST(FastPathUpdate, BufferTooSmallFails) {
  MemoryStream in(Hex("00 05 aa bb cc"));
  // Two bytes cannot hold the three-byte body of 00 05 aa bb cc.
  std::vector<uint8_t> buffer(2);
  UpdatePDU pdu;
  auto status = pdu.Deserialize(in, buffer);
  ASSERT_FALSE(status);
  EXPECT_EQ(status.error().Text(), "update buffer too small");
}

// Consecutive updates land in the same buffer: nothing is allocated per update.
TEST(FastPathProtocol, ReceivesConsecutiveUpdatesIntoOneBuffer) {
  // Three PDUs: 5 bytes with body aa bb cc, 4 bytes with body dd ee, and 300 bytes with a 297-byte
  // body. The cuts split the first two PDUs across reads.
  auto input = Concat({Hex("00 05 aa bb cc 00 04 dd ee"), longPDU(300)});
  MemoryStream in(input, {1, 4, 7});
  Protocol fastPath(in);

  auto first = fastPath.Receive();
  ASSERT_TRUE(first) << first.error().Text();
  EXPECT_EQ(ToHex({first->Data.begin(), first->Data.end()}), "aa bb cc");
  const uint8_t* buffer = first->Data.data();

  auto second = fastPath.Receive();
  ASSERT_TRUE(second) << second.error().Text();
  EXPECT_EQ(ToHex({second->Data.begin(), second->Data.end()}), "dd ee");
  // The same pointer means the second body was written over the first in place.
  EXPECT_EQ(second->Data.data(), buffer);

  auto third = fastPath.Receive();
  ASSERT_TRUE(third) << third.error().Text();
  EXPECT_EQ(third->Data.size(), 297u);
  EXPECT_EQ(third->Data.data(), buffer);

  // All input is consumed, so the next receive reports end of stream.
  auto end = fastPath.Receive();
  ASSERT_FALSE(end);
  EXPECT_TRUE(end.error().Is(rdp::wire::ErrEndOfStream));
}

}  // namespace
