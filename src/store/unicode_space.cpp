/*
 * Trims leading and trailing whitespace from UTF-8 text. TrimUnicodeSpace decodes the whole string
 * into characters with their byte offsets, skips spaces at both ends and returns the original
 * bytes between them.
 */
#include "store/unicode_space.h"

#include <cstdint>
#include <vector>

namespace store {
namespace {

struct Char {
  size_t start;
  size_t size;
  uint32_t code;
};

constexpr uint32_t kInvalid = 0xFFFD;

// These are the code points of the Unicode White_Space property.
bool isSpace(uint32_t c) {
  switch (c) {
    case '\t': case '\n': case '\v': case '\f': case '\r': case ' ':
    case 0x85: case 0xA0: case 0x1680: case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000:
      return true;
    default:
      return c >= 0x2000 && c <= 0x200A;
  }
}

// One character at `pos`; an invalid sequence is one byte of replacement.
Char decodeAt(std::string_view s, size_t pos) {
  auto byte = [&](size_t i) { return static_cast<uint8_t>(s[i]); };
  uint8_t lead = byte(pos);
  if (lead < 0x80) return {pos, 1, lead};
  size_t size = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
  if (size == 0 || lead > 0xF4 || pos + size > s.size()) return {pos, 1, kInvalid};
  // The mask keeps the lead byte's payload bits: for "é" (C3 A9), size 2 masks with 0x1F to get 3,
  // and (3<<6)|0x29 gives U+00E9.
  uint32_t code = lead & (0x7F >> size);
  for (size_t i = 1; i < size; ++i) {
    if ((byte(pos + i) & 0xC0) != 0x80) return {pos, 1, kInvalid};
    code = (code << 6) | (byte(pos + i) & 0x3F);
  }
  static constexpr uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  // Rejects overlong forms such as C0 80 decoding to 0, as well as values past U+10FFFF and
  // surrogates.
  if (code < kSmallest[size] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return {pos, 1, kInvalid};
  return {pos, size, code};
}

}  // namespace

std::string TrimUnicodeSpace(std::string_view text) {
  std::vector<Char> chars;
  for (size_t pos = 0; pos < text.size();) {
    chars.push_back(decodeAt(text, pos));
    pos += chars.back().size;
  }
  size_t first = 0;
  while (first < chars.size() && isSpace(chars[first].code)) ++first;
  size_t last = chars.size();
  while (last > first && isSpace(chars[last - 1].code)) --last;
  // Empty or all-space text gives an empty string. Invalid bytes decode as U+FFFD, which is not a
  // space, so they stop the trim.
  if (first == last) return std::string();
  size_t begin = chars[first].start;
  size_t end = chars[last - 1].start + chars[last - 1].size;
  return std::string(text.substr(begin, end - begin));
}

}  // namespace store
