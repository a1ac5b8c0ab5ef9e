#include "http/filter.h"

namespace http {

const std::array<std::string_view, 33> UriFilter = {
    "..", ":", " ", "\\", "/./", "/../", "/..", "/.", "'", "\"", "`", "|", ";", "&", "$", "<", ">",
    "(",  ")", "[", "]",  "{",   "}",    "%",   "@",  "!", "#",  "^", "*", "=", "+", "~", "?",
};

bool checkRequestAuth(std::string_view path) {
  for (std::string_view bad : UriFilter) {
    if (path.find(bad) != std::string_view::npos) return false;
  }
  return true;
}

}  // namespace http
