#pragma once
// Byte vectors written as hex text in test tables: "40 00 00 00" or "40000000".

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace testing_support {

// Whitespace is ignored; any other non-hex character aborts the test run, since
// it can only be a typo in a table.
std::vector<uint8_t> Hex(std::string_view text);
// The parts one after another, for vectors built from fixed and generated pieces.
std::vector<uint8_t> Concat(std::initializer_list<std::vector<uint8_t>> parts);
// Lower-case hex, bytes separated by one blank, for readable failure messages.
std::string ToHex(const std::vector<uint8_t>& bytes);

}  // namespace testing_support
