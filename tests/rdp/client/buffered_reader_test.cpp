/*
 * Tests rdp::BufferedReader over an in-memory RDP stream. Peek loads bytes into a small buffer
 * without consuming them. Read hands out those buffered bytes first and only then goes to the
 * source, so one Read may return fewer bytes than asked.
 */
#include "rdp/client/buffered_reader.h"

#include <gtest/gtest.h>

#include "support/hex.h"
#include "support/rdp_memory_stream.h"

namespace rdp {
namespace {

using testing_support::Hex;
using testing_support::RdpMemoryStream;

TEST(BufferedReader, PeekDoesNotConsume) {
  RdpMemoryStream source(Hex("03 00 00 04"));
  BufferedReader reader(source);
  EXPECT_EQ(reader.Peek().value(), 0x03);
  EXPECT_EQ(reader.Peek().value(), 0x03);
  std::vector<uint8_t> out(4);
  EXPECT_EQ(reader.Read(std::span(out).first(1)).value(), 1u);  // a peeked byte
  EXPECT_EQ(reader.Read(std::span(out).subspan(1)).value(), 1u);   // the rest of what the peek took
  EXPECT_EQ(reader.Read(std::span(out).subspan(2)).value(), 2u);   // straight from the source
  EXPECT_EQ(out, Hex("03 00 00 04"));
  EXPECT_TRUE(reader.Peek().error().Is(wire::ErrEndOfStream));
}

TEST(BufferedReader, PeekTakesNoMoreThanAPDUHeaderFromTheSource) {
  RdpMemoryStream source(Hex("00 05 aa bb cc"));
  BufferedReader reader(source);
  ASSERT_TRUE(reader.Peek());
  // The source held 5 bytes and 3 are still unread, so Peek took only 2.
  EXPECT_EQ(source.Unread(), 3u);
}

TEST(BufferedReader, PeekOfASingleArrivedByte) {
  RdpMemoryStream source(Hex("00 05 aa"), {1});
  BufferedReader reader(source);
  EXPECT_EQ(reader.Peek().value(), 0x00);
  std::vector<uint8_t> out(3);
  // Only the one byte Peek got is returned here, and the other two come with the next Read.
  EXPECT_EQ(reader.Read(out).value(), 1u);
  EXPECT_EQ(reader.Read(std::span(out).subspan(1)).value(), 2u);
  EXPECT_EQ(out, Hex("00 05 aa"));
}

}  // namespace
}  // namespace rdp
