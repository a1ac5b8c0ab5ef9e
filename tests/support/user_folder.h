#pragma once
// A temporary user folder made USER_PATH, holding the service's own databases as
// a second start leaves them (tables and indexes). Header-only: it needs the
// storage layer, which only the tests that include it link.
//
// The folder lives in memory (/dev/shm) where there is one: every commit of
// SQLite waits for the disk otherwise, and these tests commit thousands of times.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "core/settings.h"
#include "store/schema.h"

namespace testing_support {

class UserFolder {
 public:
  UserFolder() : path_(makeFolder()) {
    core::settings::SetUserPath(path_);
    core::settings::SetDbAesKey("");
    testing::internal::CaptureStdout();
    store::CheckDb();
    store::CheckDb();
    testing::internal::GetCapturedStdout();
  }
  ~UserFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  UserFolder(const UserFolder&) = delete;
  UserFolder& operator=(const UserFolder&) = delete;

  const std::string& path() const { return path_; }
  std::string data(const std::string& file) const { return path_ + "/data/" + file; }

 private:
  static std::string makeFolder() {
    struct stat st {};
    std::string base = ::stat("/dev/shm", &st) == 0 && S_ISDIR(st.st_mode) ? "/dev/shm" : "/tmp";
    std::string tmpl = base + "/companion-user-XXXXXX";
    if (::mkdtemp(tmpl.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    return tmpl;
  }

  std::string path_;
};

}  // namespace testing_support
