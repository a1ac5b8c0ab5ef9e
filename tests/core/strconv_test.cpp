/*
 * Checks that StringToInt parses an optional sign then digits. Any other character, a leading
 * space, an empty string or a lone sign gives 0, and values beyond int64 clamp to its max or min.
 */
#include "core/strconv.h"

#include <gtest/gtest.h>

#include <limits>

TEST(StringToInt, Table) {
  struct Case {
    const char* in;
    int64_t want;
  } cases[] = {
      {"12", 12}, {"+12", 12}, {"-12", -12}, {"12a", 0}, {"", 0}, {" 12", 0}, {"-", 0}, {"+", 0},
      {"9223372036854775807", std::numeric_limits<int64_t>::max()},
      {"9223372036854775808", std::numeric_limits<int64_t>::max()},
      {"99999999999999999999999", std::numeric_limits<int64_t>::max()},
      {"-9223372036854775808", std::numeric_limits<int64_t>::min()},
      {"-99999999999999999999999", std::numeric_limits<int64_t>::min()},
  };
  for (const auto& c : cases) EXPECT_EQ(core::StringToInt(c.in), c.want) << c.in;
  EXPECT_EQ(core::IntToString(-5), "-5");
}
