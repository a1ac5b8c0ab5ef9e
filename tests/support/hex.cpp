/*
 * Converts between byte vectors and hex text for test tables. A malformed table aborts the run
 * rather than yield a wrong vector.
 */
#include "support/hex.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

namespace testing_support {

namespace {

// Accepts either case; the abort message names the bad character.
int nibble(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  std::fprintf(stderr, "bad hex character '%c' in test table\n", c);
  std::abort();
}

}  // namespace

// Digits pair up as high then low nibble, with whitespace skipped even inside a pair, so "4 0" and
// "40" both give 0x40. An unpaired last digit aborts.
std::vector<uint8_t> Hex(std::string_view text) {
  std::vector<uint8_t> out;
  int high = -1;
  for (char c : text) {
    if (std::isspace(static_cast<unsigned char>(c))) continue;
    int v = nibble(c);
    if (high < 0) {
      high = v;
    } else {
      out.push_back(static_cast<uint8_t>(high << 4 | v));
      high = -1;
    }
  }
  if (high >= 0) {
    std::fprintf(stderr, "odd number of hex digits in test table\n");
    std::abort();
  }
  return out;
}

std::vector<uint8_t> Concat(std::initializer_list<std::vector<uint8_t>> parts) {
  std::vector<uint8_t> out;
  for (const auto& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

// Each byte gives two lower-case digits, and bytes are joined by one blank: {0x40, 0x0A} gives "40
// 0a". Empty input gives empty text.
std::string ToHex(const std::vector<uint8_t>& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (i) out.push_back(' ');
    out.push_back(digits[bytes[i] >> 4]);
    out.push_back(digits[bytes[i] & 0xF]);
  }
  return out;
}

}  // namespace testing_support
