/*
 * ASCII-only case folding: only 'A' to 'Z' are mapped, so other bytes, including UTF-8 sequences,
 * compare and copy unchanged.
 */
#include "core/ascii.h"

#include <algorithm>

namespace core {
namespace {

char lowerChar(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  // The size check comes first because std::equal reads `b` for the length of `a`.
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return lowerChar(x) == lowerChar(y); });
}

std::string ToLower(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(), lowerChar);
  return out;
}

}  // namespace core
