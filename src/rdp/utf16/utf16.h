#pragma once
// RDP text on the wire: UTF-16 code units, little-endian.

#include <cstdint>
#include <string_view>
#include <vector>

namespace rdp::utf16 {

// The text's characters as UTF-16LE code units; characters above U+FFFF become
// surrogate pairs and every byte that does not start a valid UTF-8 sequence
// becomes U+FFFD. No terminator is added.
std::vector<uint8_t> Encode(std::string_view text);

}  // namespace rdp::utf16
