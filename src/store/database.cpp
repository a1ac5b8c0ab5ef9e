#include "store/database.h"

#include <fmt/format.h>

#include "core/files.h"
#include "core/settings.h"
#include "store/debug.h"

namespace store {

std::string DataDir() { return core::settings::UserPath() + "/data/"; }

std::unique_ptr<Sqlite> M(std::string_view table) { return M(table, "data"); }

std::unique_ptr<Sqlite> M(std::string_view table, std::string_view database) {
  std::string file = fmt::format("{}{}.db", DataDir(), database);
  if (!core::FileExists(file)) {
    Debug("数据库文件不存在: ", file);
    return nullptr;
  }
  auto db = NewSqlite(file, "");
  if (!db) {
    Debug("数据库连接失败: ", db.error().Text());
    return nullptr;
  }
  (*db)->Table(table);
  return std::move(*db);
}

}  // namespace store
