#pragma once
// Diagnostic lines of the storage layer: the operands on one line of standard
// output, separated by one blank (an operand ending in a blank therefore shows two).

#include <string>

#include <fmt/format.h>

#include "core/log.h"

namespace store {

template <class... Args>
void Debug(const Args&... args) {
  std::string line;
  bool first = true;
  auto append = [&](const auto& arg) {
    if (!first) line += ' ';
    first = false;
    line += fmt::format("{}", arg);
  };
  (append(args), ...);
  core::Print(line);
}

}  // namespace store
