/*
 * Decimal conversions between text and int64_t. StringToInt never fails: it returns 0 for
 * malformed text and clamps to the nearest 64-bit limit.
 */
#include "core/strconv.h"

#include <limits>

namespace core {

int64_t StringToInt(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  // A lone "+" or "-", like empty text, gives 0.
  if (text.empty()) return 0;
  uint64_t magnitude = 0;
  bool overflow = false;
  // The limit is 2^63, one more than the int64_t maximum, so the magnitude of INT64_MIN still
  // fits.
  constexpr uint64_t limit = static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) + 1;
  for (char c : text) {
    if (c < '0' || c > '9') return 0;
    uint64_t digit = static_cast<uint64_t>(c - '0');
    // `magnitude > (limit - digit) / 10` holds exactly when magnitude*10 + digit would exceed
    // `limit`. Scanning continues after overflow so a later non-digit still gives 0.
    if (overflow || magnitude > (limit - digit) / 10) {
      overflow = true;
    } else {
      magnitude = magnitude * 10 + digit;
    }
  }
  if (negative) {
    // A magnitude of exactly 2^63 maps to INT64_MIN, which is its true value.
    if (overflow || magnitude >= limit) return std::numeric_limits<int64_t>::min();
    return -static_cast<int64_t>(magnitude);
  }
  // Positive "9223372036854775808" and anything larger clamp to INT64_MAX.
  if (overflow || magnitude >= limit) return std::numeric_limits<int64_t>::max();
  return static_cast<int64_t>(magnitude);
}

std::string IntToString(int64_t value) { return std::to_string(value); }

}  // namespace core
