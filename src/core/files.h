#pragma once
// Small file helpers with fixed open modes.

#include <string>

#include <fmt/format.h>

#include "core/error.h"

namespace core {

// False only when the file system says no such file or folder exists.
bool FileExists(const std::string& path);
// The file's bytes; "file does not exist" when FileExists is false.
Result<std::string> ReadFileBytes(const std::string& path);
// The file's content, or empty text on any error.
std::string ReadFile(const std::string& path);
// Creates or truncates the file (mode 0644 before the umask) and writes `text` whole.
Status WriteFile(const std::string& path, std::string_view text);
// Creates the folder and its missing parents with `mode`.
Status MakeDirs(const std::string& path, unsigned mode);

}  // namespace core
