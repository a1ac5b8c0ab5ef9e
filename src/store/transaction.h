#pragma once
// The statements of one Transact unit (see Sqlite::Transact). They run on the
// unit's reserved connection; DBLock is already held by the unit, so none of
// them takes it. Table and column names come from the calling code, values are
// bound.
//
// A unit that writes a parent row and then its children can keep the parent when
// the children fail:
//
//   core::Status children;
//   core::Status unit = db.Transact([&](store::Transaction& tx) -> core::Status {
//     int64_t id = TRY(tx.Insert("parent", parent));
//     children = tx.Savepoint([&]() -> core::Status {
//       TRY(tx.InsertRows("child", columns, rowsOf(id)));
//       return core::Ok();
//     });
//     return core::Ok();  // commits the parent, with or without its children
//   });

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.h"
#include "core/value.h"
#include "store/params.h"

namespace store {

class Connection;

class Transaction {
 public:
  explicit Transaction(Connection& conn) : conn_(conn) {}

  // The id of the new row.
  core::Result<int64_t> Insert(std::string_view table, const core::Row& values);
  // One prepared insert run once per row; the ids in row order. Stops at the
  // first failing row without undoing earlier ones: wrap it in Savepoint for that.
  core::Result<std::vector<int64_t>> InsertRows(std::string_view table, const std::vector<std::string>& columns,
                                                const std::vector<Params>& rows);
  core::Result<core::Rows> Query(std::string_view sql, const Params& params = {});
  // Runs `step` inside a savepoint. When it fails, exactly its own changes are
  // undone and its error returned; the unit goes on and may still commit.
  core::Status Savepoint(const std::function<core::Status()>& step);
  // An error when a savepoint could not be undone or released; the unit must
  // then be rolled back whole instead of committed.
  core::Status Health() const;

 private:
  Connection& conn_;
  std::optional<core::Error> broken_;
};

// Runs each row through one prepared insert; used by InsertBegin and InsertRows.
core::Result<std::vector<int64_t>> InsertEach(Connection& conn, const std::string& sql,
                                              const std::vector<Params>& rows);

}  // namespace store
