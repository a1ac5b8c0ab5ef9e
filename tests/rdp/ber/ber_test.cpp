/*
 * Tests the BER helpers in rdp::ber against hex tables. The writers are checked byte for byte on a
 * fresh wire::Writer. The readers run through runReadCases, which checks either the decoded value
 * or the exact error text. A last test shows how ReadUniversalTag treats a tag that does not
 * match.
 */
#include "rdp/ber/ber.h"

#include <gtest/gtest.h>

#include <functional>

#include "support/hex.h"

namespace rdp::ber {
namespace {

using testing_support::Hex;

// Each case writes through its lambda into an empty Writer, and the result is compared with the
// hex in expected.
struct WriteCase {
  const char* name;
  std::function<void(wire::Writer&)> write;
  const char* expected;
};

TEST(Ber, WriteTable) {
  // Lengths up to 127 take one byte, and from 128 on they take the form 82 plus two bytes even
  // when one would do (128 gives 82 00 80). Integers take 1, 2 or 4 content bytes, so 65536 jumps
  // to four. Tag 101 is written as 7f 65 with length 356 as 82 01 64, while tag 2 fits in the
  // single byte 62.
  const WriteCase cases[] = {
      {"length 127", [](auto& w) { WriteLength(w, 127); }, "7f"},
      {"length 128", [](auto& w) { WriteLength(w, 128); }, "82 00 80"},
      {"length 300", [](auto& w) { WriteLength(w, 300); }, "82 01 2c"},
      {"integer 0", [](auto& w) { WriteInteger(w, 0); }, "02 01 00"},
      {"integer 255", [](auto& w) { WriteInteger(w, 255); }, "02 01 ff"},
      {"integer 256", [](auto& w) { WriteInteger(w, 256); }, "02 02 01 00"},
      {"integer 65535", [](auto& w) { WriteInteger(w, 65535); }, "02 02 ff ff"},
      {"integer 65536", [](auto& w) { WriteInteger(w, 65536); }, "02 04 00 01 00 00"},
      {"true", [](auto& w) { WriteBoolean(w, true); }, "01 01 ff"},
      {"false", [](auto& w) { WriteBoolean(w, false); }, "01 01 00"},
      {"octet string", [](auto& w) { WriteOctetString(w, Hex("01")); }, "04 01 01"},
      {"sequence", [](auto& w) { WriteSequence(w, Hex("02 01 22")); }, "30 03 02 01 22"},
      {"application tag 101", [](auto& w) { WriteApplicationTag(w, 101, 356); }, "7f 65 82 01 64"},
      {"application tag 2", [](auto& w) { WriteApplicationTag(w, 2, 5); }, "62 05"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    wire::Writer w;
    c.write(w);
    EXPECT_EQ(w.Data(), Hex(c.expected));
  }
}

template <class T>
struct ReadCase {
  const char* name;
  const char* input;
  // The expected error text is compared exactly, so a change of wording breaks these cases.
  std::optional<T> value;  // nullopt: fails with `error`
  const char* error;
};

template <class T, class F>
void runReadCases(std::initializer_list<ReadCase<T>> cases, F read) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto bytes = Hex(c.input);
    wire::Reader r(bytes);
    auto got = read(r);
    if (c.value) {
      ASSERT_TRUE(got) << got.error().Text();
      EXPECT_EQ(*got, *c.value);
    } else {
      ASSERT_FALSE(got);
      EXPECT_EQ(got.error().Text(), c.error);
    }
  }
}

TEST(Ber, ReadLengthTable) {
  // The result is a uint16_t: one or two long-form length bytes are read (81 c8 gives 200), three
  // are refused, and missing bytes give "short read".
  runReadCases<uint16_t>({{"short form", "7f", 127, nullptr},
                          {"one length byte", "81 c8", 200, nullptr},
                          {"two length bytes", "82 01 2c", 300, nullptr},
                          {"three length bytes", "83 00 00 01", std::nullopt, "BER length may be 1 or 2"},
                          {"cut short", "82 01", std::nullopt, "short read"}},
                         [](wire::Reader& r) { return ReadLength(r); });
}

TEST(Ber, ReadIntegerTable) {
  // Content of 1 to 4 bytes is read big-endian (02 03 01 02 03 gives 0x010203), five bytes are
  // refused, and the enumerated tag 0a is not taken as an integer.
  runReadCases<uint32_t>({{"one byte", "02 01 05", 5, nullptr},
                          {"two bytes", "02 02 01 00", 256, nullptr},
                          {"three bytes", "02 03 01 02 03", 0x010203, nullptr},
                          {"four bytes", "02 04 01 02 03 04", 0x01020304, nullptr},
                          {"five bytes", "02 05 01 02 03 04 05", std::nullopt, "wrong size"},
                          {"enumerated tag", "0a 01 00", std::nullopt, "Bad integer tag"},
                          {"value cut short", "02 02 01", std::nullopt, "short read"}},
                         [](wire::Reader& r) { return ReadInteger(r); });
}

TEST(Ber, ReadEnumeratedTable) {
  // Only the tag 0a with exactly one content byte is accepted.
  runReadCases<uint8_t>({{"result 0", "0a 01 00", 0, nullptr},
                         {"integer tag", "02 01 00", std::nullopt, "invalid ber tag"},
                         {"two bytes", "0a 02 00 00", std::nullopt, "enumerate size is wrong, get 2, expect 1"}},
                        [](wire::Reader& r) { return ReadEnumerated(r); });
}

TEST(Ber, ReadApplicationTagTable) {
  // Only the two-byte form 7f nn is read (7f 66 gives 102), and a single tag byte is refused.
  runReadCases<uint8_t>({{"connect response", "7f 66", 102, nullptr},
                         {"short form", "65", std::nullopt, "ReadApplicationTag invalid data"}},
                        [](wire::Reader& r) { return ReadApplicationTag(r); });
}

TEST(Ber, ReadUniversalTagConsumesTheByteEvenOnMismatch) {
  auto bytes = Hex("30 04");
  wire::Reader r(bytes);
  // The result says whether the byte matched the class and tag asked for: 30 matches a constructed
  // sequence, and 04 matches a primitive octet string.
  EXPECT_EQ(ReadUniversalTag(r, kTagSequence, true).value(), true);
  EXPECT_EQ(ReadUniversalTag(r, kTagOctetString, false).value(), true);
  auto more = Hex("04");
  wire::Reader r2(more);
  // On a mismatch the result is false rather than an error, and the byte is still consumed,
  // leaving the reader empty.
  EXPECT_EQ(ReadUniversalTag(r2, kTagSequence, true).value(), false);
  EXPECT_TRUE(r2.Empty());
}

}  // namespace
}  // namespace rdp::ber
