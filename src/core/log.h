#pragma once
// The process logger: every line starts with the local date and time. It writes
// to the log file chosen at start, or to standard error.

#include <cstdio>
#include <string_view>

#include <fmt/format.h>

namespace core {

// Directs the logger to `file` (owned by the logger from now on); null means stderr.
void SetLogFile(std::FILE* file);
void Log(std::string_view message);

template <class... Args>
void Logf(fmt::format_string<Args...> format, Args&&... args) {
  Log(fmt::format(format, std::forward<Args>(args)...));
}

// One diagnostic line on standard output (operands already joined by the caller).
void Print(std::string_view line);

template <class... Args>
void Printf(fmt::format_string<Args...> format, Args&&... args) {
  Print(fmt::format(format, std::forward<Args>(args)...));
}

}  // namespace core
