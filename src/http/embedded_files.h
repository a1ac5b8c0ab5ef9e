#pragma once
// The web/ tree compiled into the executable.

#include <string_view>
#include <vector>

namespace http {

struct EmbeddedFile {
  std::string_view path;  // "web/index.html"
  std::string_view data;
};

const std::vector<EmbeddedFile>& EmbeddedFiles();

}  // namespace http
