#pragma once
// Byte vectors written as hex text in test tables: "40 00 00 00" or "40000000".

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace testing_support {

// Whitespace is ignored; any other non-hex character aborts the test run, since
// it can only be a typo in a table.
std::vector<uint8_t> Hex(std::string_view text);
// Lower-case hex, bytes separated by one blank, for readable failure messages.
std::string ToHex(const std::vector<uint8_t>& bytes);

}  // namespace testing_support
