#pragma once
// Trimming of white space in UTF-8 text: blanks, tabs, line ends and the other
// characters Unicode calls white space. Bytes that are not valid UTF-8 count as
// text, never as space.

#include <string>
#include <string_view>

namespace store {

std::string TrimUnicodeSpace(std::string_view text);

}  // namespace store
