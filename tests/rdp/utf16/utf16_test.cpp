#include "rdp/utf16/utf16.h"

#include <gtest/gtest.h>

#include "support/hex.h"

namespace rdp::utf16 {
namespace {

using testing_support::Hex;

TEST(Utf16, EncodeTable) {
  const std::pair<std::string, const char*> cases[] = {
      {"", ""},
      {"ab", "61 00 62 00"},
      {"\xc3\xa9", "e9 00"},                          // é, two UTF-8 bytes
      {"\xe4\xb8\xad", "2d 4e"},                      // 中
      {"\xf0\x9f\x98\x80", "3d d8 00 de"},            // U+1F600 as a surrogate pair
      {"a\xff" "b", "61 00 fd ff 62 00"},             // a stray byte
      {"\xc3", "fd ff"},                              // a sequence cut short
      {"\xe0\x80\xaf", "fd ff fd ff fd ff"},          // overlong: each byte replaced
      {"\xed\xa0\x80", "fd ff fd ff fd ff"},          // an encoded surrogate
      {"\xf4\x90\x80\x80", "fd ff fd ff fd ff fd ff"},  // above U+10FFFF
  };
  for (const auto& [text, expected] : cases) {
    SCOPED_TRACE(expected);
    EXPECT_EQ(Encode(text), Hex(expected));
  }
}

}  // namespace
}  // namespace rdp::utf16
