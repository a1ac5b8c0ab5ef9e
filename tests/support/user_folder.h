#pragma once
// A temporary user folder made USER_PATH, holding the service's own databases as
// a second start leaves them (tables and indexes). Header-only: it needs the
// storage layer, which only the tests that include it link.

#include <gtest/gtest.h>

#include <string>

#include "core/settings.h"
#include "store/schema.h"
#include "support/temp_dir.h"

namespace testing_support {

class UserFolder {
 public:
  UserFolder() {
    core::settings::SetUserPath(dir_.path());
    core::settings::SetDbAesKey("");
    testing::internal::CaptureStdout();
    store::CheckDb();
    store::CheckDb();
    testing::internal::GetCapturedStdout();
  }
  const std::string& path() const { return dir_.path(); }
  std::string data(const std::string& file) const { return dir_.path() + "/data/" + file; }

 private:
  TempDir dir_;
};

}  // namespace testing_support
