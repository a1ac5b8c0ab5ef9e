/*
 * POSIX file helpers returning core results. Errors carry the operation, path and strerror text.
 * Reads and writes retry on EINTR and loop until the whole buffer is handled.
 */
#include "core/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace core {
namespace {

Error sysError(std::string_view op, const std::string& path) {
  // errno is read here, so this must be called right after the failing call, before anything else
  // can change it.
  return Error::New(fmt::format("{} {}: {}", op, path, std::strerror(errno)));
}

}  // namespace

bool FileExists(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) return true;
  // Any stat failure other than ENOENT, such as a permission error, counts as existing.
  return errno != ENOENT;
}

Result<std::string> ReadFileBytes(const std::string& path) {
  // Checks existence first so a missing file gives this fixed text rather than an open error.
  if (!FileExists(path)) return Fail("file does not exist");
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Fail(sysError("open", path));
  std::string out;
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      // The error is built before close so close cannot change errno first.
      Error e = sysError("read", path);
      ::close(fd);
      return Fail(e);
    }
    out.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  return out;
}

// Any failure gives empty text, which cannot be told apart from an empty file.
std::string ReadFile(const std::string& path) { return ReadFileBytes(path).value_or(std::string()); }

Status WriteFile(const std::string& path, std::string_view text) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return Fail(sysError("open", path));
  while (!text.empty()) {
    // write may store fewer bytes than asked, so the loop drops what was written and retries with
    // the rest.
    ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      Error e = sysError("write", path);
      ::close(fd);
      return Fail(e);
    }
    text.remove_prefix(static_cast<size_t>(n));
  }
  // close can report a write error that surfaced late, so its result decides success.
  if (::close(fd) != 0) return Fail(sysError("close", path));
  return Ok();
}

Status MakeDirs(const std::string& path, unsigned mode) {
  if (path.empty()) return Fail("empty path");
  // Tries each prefix ending just before a slash, plus the whole path. Starting at 1 skips the
  // empty prefix of an absolute path; for example, "/a/b" tries "/a", then "/a/b".
  for (size_t pos = 1; pos <= path.size(); ++pos) {
    if (pos != path.size() && path[pos] != '/') continue;
    std::string part = path.substr(0, pos);
    // EEXIST is accepted even when the existing entry is a file, which is why the final stat
    // checks for a folder.
    if (::mkdir(part.c_str(), mode) != 0 && errno != EEXIST) return Fail(sysError("mkdir", part));
  }
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return Fail(fmt::format("mkdir {}: not a folder", path));
  return Ok();
}

}  // namespace core
