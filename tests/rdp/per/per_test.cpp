/*
 * Checks the PER helpers that write and read lengths, integers, object identifiers, numeric
 * strings and octet streams through wire::Writer and wire::Reader. Read helpers that compare
 * against an expected value return a boolean inside an expected result: false for a mismatch, and
 * an error when the data runs out.
 */
#include "rdp/per/per.h"

#include <gtest/gtest.h>

#include <functional>

#include "support/hex.h"

namespace rdp::per {
namespace {

using testing_support::Hex;

struct WriteCase {
  const char* name;
  std::function<void(wire::Writer&)> write;
  const char* expected;
};

TEST(Per, WriteTable) {
  // Lengths below 128 take one byte, larger ones two bytes with the top bit set: 128 is 80 80 and
  // 0x1234 is 92 34. Integers get a length byte, then 1, 2 or 4 bytes: 0xfffe still fits in 2, but
  // 0xffff takes 4.
  const WriteCase cases[] = {
      {"length 127", [](auto& w) { WriteLength(w, 127); }, "7f"},
      {"length 128", [](auto& w) { WriteLength(w, 128); }, "80 80"},
      {"length 0x1234", [](auto& w) { WriteLength(w, 0x1234); }, "92 34"},
      {"integer 255", [](auto& w) { WriteInteger(w, 255); }, "01 ff"},
      {"integer 256", [](auto& w) { WriteInteger(w, 256); }, "02 01 00"},
      {"integer 0xfffe", [](auto& w) { WriteInteger(w, 0xFFFE); }, "02 ff fe"},
      {"integer 0xffff", [](auto& w) { WriteInteger(w, 0xFFFF); }, "04 00 00 ff ff"},
      {"t.124 oid", [](auto& w) { WriteObjectIdentifier(w, {0, 0, 20, 124, 0, 1}); }, "05 00 14 7c 00 01"},
      {"oid nibbles", [](auto& w) { WriteObjectIdentifier(w, {1, 2, 3, 4, 5, 6}); }, "05 12 03 04 05 06"},
      {"numeric string 1", [](auto& w) { WriteNumericString(w, "1", 1); }, "00 10"},
      {"numeric string 123", [](auto& w) { WriteNumericString(w, "123", 0); }, "03 12 30"},
      {"octet stream Duca", [](auto& w) { WriteOctetStream(w, "Duca", 4); }, "00 44 75 63 61"},
      {"octet stream shorter than minimum", [](auto& w) { WriteOctetStream(w, "ab", 4); }, "04 61 62"},
  };
  // After a length of 5, the first two object identifier arcs share one byte as nibbles, so 1 and
  // 2 give 12, and each later arc takes one byte. A numeric string writes its length minus the
  // minimum, then its digits two per byte, with a zero nibble as padding, so "123" is 12 30.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    wire::Writer w;
    c.write(w);
    EXPECT_EQ(w.Data(), Hex(c.expected));
  }
}

TEST(Per, ReadLength) {
  // A set top bit means two bytes with that bit masked off: 81 23 is 0x123 and 80 80 is 0x80.
  for (auto [input, expected] : {std::pair{"7f", 0x7F}, {"81 23", 0x123}, {"80 80", 0x80}}) {
    auto bytes = Hex(input);
    wire::Reader r(bytes);
    EXPECT_EQ(ReadLength(r).value(), expected);
  }
}

TEST(Per, ReadInteger) {
  for (auto [input, expected] : {std::pair{"01 07", 7u}, {"02 01 00", 256u}, {"04 00 01 00 00", 65536u}}) {
    auto bytes = Hex(input);
    wire::Reader r(bytes);
    EXPECT_EQ(ReadInteger(r).value(), expected);
  }
  // A length byte of 3 is rejected, since integers here are 1, 2 or 4 bytes.
  auto bad = Hex("03 00 00 00");
  wire::Reader r(bad);
  auto got = ReadInteger(r);
  ASSERT_FALSE(got);
  EXPECT_EQ(got.error().Text(), "bad integer length");
}

TEST(Per, ReadInteger16AddsTheMinimum) {
  auto bytes = Hex("00 06 ff ff");
  wire::Reader r(bytes);
  // 0x0006 + 1001 = 1007, and 0xffff + 1001 = 66536, which keeps only its low 16 bits: 1000.
  EXPECT_EQ(ReadInteger16(r, 1001).value(), 1007);
  EXPECT_EQ(ReadInteger16(r, 1001).value(), 1000);  // wraps in 16 bits
}

TEST(Per, ReadObjectIdentifier) {
  const ObjectIdentifier t124 = {0, 0, 20, 124, 0, 1};
  auto good = Hex("05 00 14 7c 00 01");
  wire::Reader r1(good);
  EXPECT_TRUE(ReadObjectIdentifier(r1, t124).value());

  auto other = Hex("05 00 14 7c 00 02");
  wire::Reader r2(other);
  EXPECT_FALSE(ReadObjectIdentifier(r2, t124).value());

  auto wrongLength = Hex("04 00 14 7c 00");
  wire::Reader r3(wrongLength);
  // The length 4 differs from the expected 5, so the result is false, not an error.
  EXPECT_FALSE(ReadObjectIdentifier(r3, t124).value());
  EXPECT_EQ(r3.Remaining(), 4u);  // only the length was read
}

TEST(Per, ReadOctetStream) {
  auto good = Hex("00 4d 63 44 6e");
  wire::Reader r1(good);
  EXPECT_TRUE(ReadOctetStream(r1, "McDn", 4).value());

  auto longer = Hex("01 4d 63 44 6e 00");
  wire::Reader r2(longer);
  // The length byte 01 differs from 4 − 4 = 0.
  EXPECT_FALSE(ReadOctetStream(r2, "McDn", 4).value());
  EXPECT_EQ(r2.Remaining(), 5u);  // only the length was read

  auto differs = Hex("00 4d 64 44 6e");
  wire::Reader r3(differs);
  EXPECT_FALSE(ReadOctetStream(r3, "McDn", 4).value());
  // Three bytes were read: the length, the matching 4d and the differing 64.
  EXPECT_EQ(r3.Remaining(), 2u);  // stopped at the first difference

  auto cut = Hex("00 4d 63");
  wire::Reader r4(cut);
  // The data ends inside the stream, so the result is an error, not false.
  EXPECT_FALSE(ReadOctetStream(r4, "McDn", 4));
}

}  // namespace
}  // namespace rdp::per
