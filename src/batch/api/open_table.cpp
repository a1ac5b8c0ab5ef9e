/*
 * Turns a null handle from store::M into the ErrNoDatabase failure.
 */
#include "batch/api/open_table.h"

#include "store/database.h"

namespace batch::api {

const core::Error ErrNoDatabase = core::Error::Sentinel("database not available");

core::Result<std::unique_ptr<store::Sqlite>> OpenTable(std::string_view table, std::string_view database) {
  auto db = store::M(table, database);
  if (db == nullptr) return core::Fail(ErrNoDatabase);
  return db;
}

}  // namespace batch::api
