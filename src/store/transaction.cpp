/*
 * Runs the statements of one Transact unit directly on its Connection. Insert and InsertRows build
 * their text with InsertSql, and InsertRows shares InsertEach with Sqlite::InsertBegin. Savepoint
 * wraps a step in a SQLite savepoint and records any failure to undo or release it in broken_.
 * Health then reports that failure so Transact rolls the whole unit back.
 */
#include "store/transaction.h"

#include <cstdio>

#include <fmt/format.h>

#include "store/connection.h"
#include "store/statement_text.h"

namespace store {
namespace {

// columnsOf and valuesOf walk the same row in the same order, so names and values pair up.
std::vector<std::string> columnsOf(const core::Row& values) {
  std::vector<std::string> columns;
  for (const auto& [name, value] : values) columns.push_back(name);
  return columns;
}

Params valuesOf(const core::Row& values) {
  Params params;
  for (const auto& [name, value] : values) params.push_back(value);
  return params;
}

}  // namespace

core::Result<std::vector<int64_t>> InsertEach(Connection& conn, const std::string& sql,
                                              const std::vector<Params>& rows) {
  // The insert is prepared once and reused for every row; the loop stops at the first row whose
  // bind or step fails.
  Statement stmt = TRY(Statement::Prepare(conn, sql));
  std::vector<int64_t> ids;
  ids.reserve(rows.size());
  core::Status failed = core::Ok();
  for (const Params& row : rows) {
    if (auto bound = stmt.Bind(row); !bound) {
      failed = core::Fail(bound.error());
      break;
    }
    if (auto ran = stmt.Fetch(); !ran) {
      failed = core::Fail(ran.error());
      break;
    }
    ids.push_back(conn.LastInsertId());
  }
  // Finalize always runs; its error is only written to stderr.
  if (auto closed = stmt.Finalize(); !closed) {
    std::string line = fmt::format("结束报错 {}\n", closed.error().Text());
    std::fwrite(line.data(), 1, line.size(), stderr);
  }
  if (!failed) return core::Fail(failed.error());
  return ids;
}

core::Result<int64_t> Transaction::Insert(std::string_view table, const core::Row& values) {
  TRY(conn_.Exec(InsertSql(table, columnsOf(values)), valuesOf(values)));
  return conn_.LastInsertId();
}

core::Result<std::vector<int64_t>> Transaction::InsertRows(std::string_view table,
                                                           const std::vector<std::string>& columns,
                                                           const std::vector<Params>& rows) {
  return InsertEach(conn_, InsertSql(table, columns), rows);
}

core::Result<core::Rows> Transaction::Query(std::string_view sql, const Params& params) {
  TRY_VOID(checkParam(sql, params.size()));
  return conn_.Query(sql, params);
}

core::Status Transaction::Health() const {
  if (broken_) return core::Fail(*broken_);
  return core::Ok();
}

core::Status Transaction::Savepoint(const std::function<core::Status()>& step) {
  // Every call uses the same name. SQLite targets the most recently opened savepoint of that name,
  // so a nested call undoes and releases its own.
  TRY(conn_.Exec("SAVEPOINT unit_step", {}));
  core::Status result = step();
  if (!result) {
    // Without the undo the step's partial changes would be committed with the unit.
    if (auto undone = conn_.Exec("ROLLBACK TO unit_step", {}); !undone) {
      broken_ = undone.error();
      return core::Fail(undone.error());
    }
  }
  // ROLLBACK TO leaves the savepoint open, so RELEASE runs on both paths.
  if (auto released = conn_.Exec("RELEASE unit_step", {}); !released) {
    broken_ = released.error();
    return core::Fail(released.error());
  }
  return result;
}

}  // namespace store
