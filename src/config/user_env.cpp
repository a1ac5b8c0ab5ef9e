/*
 * Helpers that settle the user data folder from arguments or the environment, point the logger at
 * a file in it, and write the run files that publish the process id and listening port.
 */
#include "config/user_env.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "core/files.h"
#include "core/log.h"
#include "core/strconv.h"

namespace config {

std::string ScanUserPath(const std::vector<std::string>& args, std::string initial) {
  constexpr std::string_view option = "--user_path=";
  for (const auto& arg : args) {
    // Every match overwrites `initial`, so the last one wins. For example, "--user_path=/a" then
    // "--user_path=/b" gives "/b".
    if (arg.starts_with(option)) initial = arg.substr(option.size());
  }
  return initial;
}

std::string AppDataUserPath(const std::vector<std::string>& environment) {
  for (const auto& entry : environment) {
    // The name is matched anywhere in the entry, not only before the first '='.
    if (entry.find("APPDATA") == std::string::npos) continue;
    // The entry split at every '=': its second piece is the value.
    size_t first = entry.find('=');
    if (first == std::string::npos) return "";
    size_t second = entry.find('=', first + 1);
    // Only the text between the first and second '=' is taken. For example, "APPDATA=C:\x=y" gives
    // "C:\x".
    std::string value = entry.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
    if (value.empty()) return "";
    return value + "\\zq-client";
  }
  return "";
}

void OpenLogFile(const std::string& userPath) {
  std::string path = userPath + "/logs/golog.txt";
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
  // On success, fdopen takes over `fd`. On failure, `fd` is still open and is closed below.
  std::FILE* file = fd >= 0 ? ::fdopen(fd, "a") : nullptr;
  if (file == nullptr) {
    core::Printf("open log file error:  open {}: {}", path, std::strerror(errno));
    if (fd >= 0) ::close(fd);
    return;
  }
  // The logger owns `file` from here on and closes it when replaced.
  core::SetLogFile(file);
}

void WritePidFile(const std::string& userPath) {
  std::string run = userPath + "/run";
  // The MakeDirs result is ignored, so a failure shows up only as the pid file write failing
  // silently.
  if (!core::FileExists(run)) (void)core::MakeDirs(run, 0700);
  if (userPath.empty()) return;
  (void)core::WriteFile(run + "/pid.pl", core::IntToString(::getpid()));
}

void WritePortFile(const std::string& userPath, int64_t port) {
  if (userPath.empty()) return;
  (void)core::WriteFile(userPath + "/run/port.pl", core::IntToString(port));
}

}  // namespace config
