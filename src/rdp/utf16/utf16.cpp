#include "rdp/utf16/utf16.h"

namespace rdp::utf16 {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

struct Decoded {
  char32_t rune;
  size_t size;
};

bool isContinuation(uint8_t b, uint8_t lo = 0x80, uint8_t hi = 0xBF) { return b >= lo && b <= hi; }

// One character from the front of `s` (not empty). Overlong forms, UTF-16
// surrogates and values above U+10FFFF are invalid; an invalid sequence yields
// U+FFFD for its first byte alone, so that decoding resumes at the next byte.
Decoded decodeOne(std::string_view s) {
  auto at = [&](size_t i) { return static_cast<uint8_t>(s[i]); };
  uint8_t b0 = at(0);
  if (b0 < 0x80) return {b0, 1};
  if (b0 >= 0xC2 && b0 <= 0xDF && s.size() >= 2 && isContinuation(at(1))) {
    return {static_cast<char32_t>(((b0 & 0x1F) << 6) | (at(1) & 0x3F)), 2};
  }
  if (b0 >= 0xE0 && b0 <= 0xEF && s.size() >= 3) {
    uint8_t lo = b0 == 0xE0 ? 0xA0 : 0x80;
    uint8_t hi = b0 == 0xED ? 0x9F : 0xBF;
    if (isContinuation(at(1), lo, hi) && isContinuation(at(2))) {
      return {static_cast<char32_t>(((b0 & 0x0F) << 12) | ((at(1) & 0x3F) << 6) | (at(2) & 0x3F)), 3};
    }
  }
  if (b0 >= 0xF0 && b0 <= 0xF4 && s.size() >= 4) {
    uint8_t lo = b0 == 0xF0 ? 0x90 : 0x80;
    uint8_t hi = b0 == 0xF4 ? 0x8F : 0xBF;
    if (isContinuation(at(1), lo, hi) && isContinuation(at(2)) && isContinuation(at(3))) {
      return {static_cast<char32_t>(((b0 & 0x07) << 18) | ((at(1) & 0x3F) << 12) | ((at(2) & 0x3F) << 6) |
                                    (at(3) & 0x3F)),
              4};
    }
  }
  return {kReplacement, 1};
}

void appendUnit(std::vector<uint8_t>& out, uint16_t unit) {
  out.push_back(static_cast<uint8_t>(unit));
  out.push_back(static_cast<uint8_t>(unit >> 8));
}

}  // namespace

std::vector<uint8_t> Encode(std::string_view text) {
  std::vector<uint8_t> out;
  out.reserve(text.size() * 2);
  while (!text.empty()) {
    Decoded d = decodeOne(text);
    text.remove_prefix(d.size);
    if (d.rune < 0x10000) {
      appendUnit(out, static_cast<uint16_t>(d.rune));
    } else {
      char32_t v = d.rune - 0x10000;
      appendUnit(out, static_cast<uint16_t>(0xD800 + (v >> 10)));
      appendUnit(out, static_cast<uint16_t>(0xDC00 + (v & 0x3FF)));
    }
  }
  return out;
}

}  // namespace rdp::utf16
