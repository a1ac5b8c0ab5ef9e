#pragma once
// The query builder over one SQLite database file. A caller narrows the next
// statement with chainable options and runs it; the options are cleared after
// every statement, so a condition used by Count must be set again for a Select.
// Every value travels as a bound parameter.
//
// Locking: every statement holds DBLock for its own run only. A Transact unit
// holds it from its BEGIN to its COMMIT (see Transaction).

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.h"
#include "core/value.h"
#include "store/params.h"

namespace store {

class Connection;
class Transaction;

// "not found": Find or Value without a row.
extern const core::Error ErrNotFound;
// "错误：未指定要操作的表名": a statement without a table.
extern const core::Error ErrNoTable;
// "错误：指定数据库文件不存在": NewSqlite on a missing file.
extern const core::Error ErrNoDbFile;
// A statement on a builder after Close.
extern const core::Error ErrClosed;

struct InsertedRows {
  int64_t count = 0;
  std::vector<int64_t> ids;
};

// Sees each statement just before it runs: its text and its parameters.
using StatementTrace = std::function<void(const std::string& sql, const Params& params)>;

class Sqlite {
 public:
  ~Sqlite();
  Sqlite(const Sqlite&) = delete;
  Sqlite& operator=(const Sqlite&) = delete;

  // Handle
  core::Status Connect();
  // Releases the connections, rolling back a transaction still open from Begin.
  void Close();
  bool closed() const { return closed_; }

  // Options; each returns the builder so that calls chain.
  Sqlite& Table(std::string_view name);
  Sqlite& Field(std::vector<std::string> names);
  template <class... Names>
  Sqlite& Field(const Names&... names) {
    return Field(std::vector<std::string>{std::string(names)...});
  }
  // An empty condition leaves the condition and its parameters as they were.
  Sqlite& Where(std::string_view condition, Params params);
  template <class... Args>
  Sqlite& Where(std::string_view condition, Args&&... params) {
    return Where(condition, GetSqlParams(std::forward<Args>(params)...));
  }
  // Any direction other than ASC or DESC (in any case) orders ascending.
  Sqlite& Order(std::string_view field, std::string_view direction);
  // None: no limit; one: a count; two or more: offset, then count.
  Sqlite& Limit(const std::vector<int64_t>& numbers);
  template <class... N>
  Sqlite& Limit(N... numbers) {
    return Limit(std::vector<int64_t>{static_cast<int64_t>(numbers)...});
  }

  // Statements
  core::Result<core::Rows> Select();
  core::Result<core::Row> Find();
  core::Result<core::Value> Value(std::string_view field);
  core::Result<int64_t> Count();
  // The id of the new row.
  core::Result<int64_t> Insert(const core::Row& values);
  // The number of rows changed.
  core::Result<int64_t> Update(const core::Row& values);
  core::Result<int64_t> SetValue(std::string_view field, core::Value value);
  core::Result<int64_t> Delete();
  // All rows in one transaction of their own: a failing row rolls back every row.
  core::Result<InsertedRows> InsertBegin(const std::vector<Params>& rows, const std::vector<std::string>& columns);
  // Starts a transaction on a connection reserved for it; Close rolls it back.
  // No statement of this builder runs inside it.
  core::Status Begin();
  core::Result<core::Rows> Query(std::string_view sql, const Params& params = {});
  // Without DBLock: only for the schema statements, which rely on SQLite's own locking.
  core::Result<int64_t> Exec(std::string_view sql, const Params& params = {});

  // Runs `body` as one transaction on a reserved connection while holding DBLock
  // from BEGIN to COMMIT. The body must use only the Transaction it is given (any
  // statement of a builder would wait for DBLock forever) and should stay short.
  // A failing body, or a failing commit, rolls everything back.
  core::Status Transact(const std::function<core::Status(Transaction&)>& body);

  // Diagnostics
  const std::string& DbFile() const { return dbFile_; }
  const std::string& PreFix() const { return preFix_; }
  const std::string& TableName() const { return tableName_; }
  // The statement being run; empty once the options are cleared.
  const std::string& Sql() const { return sql_; }
  bool HasTx() const { return tx_ != nullptr; }
  const std::optional<core::Error>& TxErr() const { return txErr_; }
  void SetTrace(StatementTrace trace) { trace_ = std::move(trace); }

 private:
  friend core::Result<std::unique_ptr<Sqlite>> NewSqlite(std::string file, std::string prefix);
  Sqlite(std::string file, std::string prefix);

  std::string getField() const;
  std::string getWhere(std::string sql) const;
  std::string getOrder(std::string sql) const;
  std::string getLimit(std::string sql) const;
  void clearOpt();

  template <class F>
  auto statement(F&& run) -> decltype(run());
  template <class F>
  auto withConnection(F&& use) -> decltype(use(std::declval<Connection&>()));
  core::Result<std::unique_ptr<Connection>> acquire();
  void release(std::unique_ptr<Connection> conn);
  void trace(const std::string& sql, const Params& params) const;
  core::Result<core::Rows> selectUnlocked();

  std::string dbFile_;
  std::string preFix_;
  std::string tableName_;
  // The pool: connections not in use. A statement takes one (opening a new one
  // when none is free) and gives it back; a transaction from Begin keeps its own.
  std::vector<std::unique_ptr<Connection>> idle_;
  std::vector<std::string> optField_;
  std::string optLimit_;
  std::string optWhere_;
  std::string optOrder_;
  Params optParam_;
  std::unique_ptr<Connection> tx_;
  std::optional<core::Error> txErr_;
  std::string sql_;
  bool closed_ = true;
  StatementTrace trace_;
};

// A builder on an existing database file; the file is never created here.
core::Result<std::unique_ptr<Sqlite>> NewSqlite(std::string file, std::string prefix);

}  // namespace store
