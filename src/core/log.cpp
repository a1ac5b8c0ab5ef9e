/*
 * Process-wide logging behind one mutex. Log stamps each line with local time and writes it to the
 * file set by SetLogFile, or to stderr, flushing every line. Print writes unstamped lines to
 * stdout under its own mutex.
 */
#include "core/log.h"

#include <ctime>
#include <mutex>

namespace core {
namespace {

std::mutex& logMutex() {
  // A function-local static is created on first use, so logging works even during static
  // initialisation elsewhere.
  static std::mutex m;
  return m;
}
std::FILE* logFile = nullptr;

}  // namespace

void SetLogFile(std::FILE* file) {
  std::lock_guard lock(logMutex());
  // Closes the previous file only when a different one replaces it. Passing the current file again
  // keeps it open.
  if (logFile != nullptr && logFile != file) std::fclose(logFile);
  logFile = file;
}

void Log(std::string_view message) {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  // The stamp and line are built before taking the lock, which keeps the critical section to the
  // write and flush.
  std::strftime(stamp, sizeof stamp, "%Y/%m/%d %H:%M:%S ", &local);
  std::string line = fmt::format("{}{}\n", stamp, message);
  std::lock_guard lock(logMutex());
  std::FILE* out = logFile != nullptr ? logFile : stderr;
  std::fwrite(line.data(), 1, line.size(), out);
  std::fflush(out);
}

void Print(std::string_view line) {
  // A mutex separate from the logger's, so stdout lines and log lines do not wait on each other.
  static std::mutex printMutex;
  std::lock_guard lock(printMutex);
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

}  // namespace core
