/*
 * Implements the Sqlite builder. The option setters store text fragments and parameters; each
 * statement method assembles them into SQL, checks the "?" count, passes the text to the trace
 * hook and runs it on a pooled Connection. Table-bound statements go through statement(), which
 * takes DBLock and clears the options, and then through withConnection(), which borrows a
 * connection from idle_ and gives it back. Begin keeps a connection aside in tx_, while Transact
 * holds one only for the length of its body.
 */
#include "store/sqlite.h"

#include <algorithm>
#include <cctype>
#include <mutex>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "core/files.h"
#include "store/connection.h"
#include "store/db_lock.h"
#include "store/debug.h"
#include "store/statement_text.h"
#include "store/transaction.h"

namespace store {

const core::Error ErrNotFound = core::Error::Sentinel("not found");
const core::Error ErrNoTable = core::Error::Sentinel("错误：未指定要操作的表名");
const core::Error ErrNoDbFile = core::Error::Sentinel("错误：指定数据库文件不存在");
const core::Error ErrClosed = core::Error::Sentinel("database is closed");

namespace {

std::string upper(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return out;
}

// Both vectors are filled in one pass over the row, so the n-th column name lines up with the n-th
// value.
void columnsAndValues(const core::Row& values, std::vector<std::string>& columns, Params& params) {
  for (const auto& [name, value] : values) {
    columns.push_back(name);
    params.push_back(value);
  }
}

}  // namespace

core::Result<std::unique_ptr<Sqlite>> NewSqlite(std::string file, std::string prefix) {
  std::unique_ptr<Sqlite> db(new Sqlite(std::move(file), std::move(prefix)));
  // A missing file is reported as ErrNoDbFile and no builder is returned; Connect only marks the
  // builder open.
  if (!core::FileExists(db->dbFile_)) return core::Fail(ErrNoDbFile);
  TRY_VOID(db->Connect());
  return db;
}

Sqlite::Sqlite(std::string file, std::string prefix) : dbFile_(std::move(file)), preFix_(std::move(prefix)) {}

Sqlite::~Sqlite() { Close(); }

core::Status Sqlite::Connect() {
  // Connections are opened by the first statement that needs one.
  closed_ = false;
  return core::Ok();
}

void Sqlite::Close() {
  // An open transaction from Begin is rolled back and its connection dropped. Clearing idle_ drops
  // the pooled connections, and closed_ makes every later acquire fail with ErrClosed until
  // Connect is called.
  if (tx_ != nullptr) (void)tx_->Exec("ROLLBACK", {});
  tx_.reset();
  idle_.clear();
  closed_ = true;
}

Sqlite& Sqlite::Table(std::string_view name) {
  // The prefix is joined here, so TableName() and Sql() show the full name; the name survives
  // clearOpt and carries over to later statements.
  tableName_ = preFix_ + std::string(name);
  return *this;
}

Sqlite& Sqlite::Field(std::vector<std::string> names) {
  optField_ = std::move(names);
  return *this;
}

Sqlite& Sqlite::Where(std::string_view condition, Params params) {
  if (condition.empty()) return *this;
  optWhere_ = fmt::format(" WHERE {}", condition);
  optParam_ = std::move(params);
  return *this;
}

Sqlite& Sqlite::Order(std::string_view field, std::string_view direction) {
  std::string dir = upper(direction);
  // e.g. "desc" becomes DESC while "down" falls back to ASC; the field itself goes in unquoted.
  if (dir != "ASC" && dir != "DESC") dir = "ASC";
  optOrder_ = fmt::format(" ORDER BY {} {}", field, dir);
  return *this;
}

Sqlite& Sqlite::Limit(const std::vector<int64_t>& numbers) {
  if (numbers.empty()) {
    optLimit_.clear();
  } else if (numbers.size() == 1) {
    optLimit_ = fmt::format(" LIMIT {}", numbers[0]);
  } else {
    // SQLite reads LIMIT a,b as offset a, then count b; numbers past the second are ignored.
    optLimit_ = fmt::format(" LIMIT {},{}", numbers[0], numbers[1]);
  }
  return *this;
}

std::string Sqlite::getField() const { return optField_.empty() ? "*" : fmt::format("{}", fmt::join(optField_, ",")); }
std::string Sqlite::getWhere(std::string sql) const { return sql + optWhere_; }
std::string Sqlite::getOrder(std::string sql) const { return sql + optOrder_; }
std::string Sqlite::getLimit(std::string sql) const { return sql + optLimit_; }

void Sqlite::clearOpt() {
  optField_.clear();
  optWhere_.clear();
  optOrder_.clear();
  optLimit_.clear();
  optParam_.clear();
  sql_.clear();
}

// The frame of the statements that work on the table: DBLock for the whole run,
// the table check, and the options cleared afterwards on every path.
template <class F>
auto Sqlite::statement(F&& run) -> decltype(run()) {
  std::lock_guard lock(DBLock);
  if (tableName_.empty()) return core::Fail(ErrNoTable);
  // The guard clears the options when run() returns, fails early through TRY or throws, so a
  // failing statement does not leak its condition into the next one.
  struct ClearOnExit {
    Sqlite& db;
    ~ClearOnExit() { db.clearOpt(); }
  } clear{*this};
  return run();
}

template <class F>
auto Sqlite::withConnection(F&& use) -> decltype(use(std::declval<Connection&>())) {
  auto conn = acquire();
  if (!conn) return core::Fail(conn.error());
  // The connection goes back to the pool whether use succeeded or failed, since only the result is
  // looked at after release.
  auto result = use(**conn);
  release(std::move(*conn));
  return result;
}

core::Result<std::unique_ptr<Connection>> Sqlite::acquire() {
  if (closed_) return core::Fail(ErrClosed);
  if (idle_.empty()) return Connection::Open(dbFile_);
  std::unique_ptr<Connection> conn = std::move(idle_.back());
  idle_.pop_back();
  return conn;
}

void Sqlite::release(std::unique_ptr<Connection> conn) { idle_.push_back(std::move(conn)); }

void Sqlite::trace(const std::string& sql, const Params& params) const {
  if (trace_) trace_(sql, params);
}

core::Result<core::Rows> Sqlite::selectUnlocked() {
  // The pieces are appended in SQL's fixed order: Field("a"), Where("b=?", 1), Order("a", "desc")
  // and Limit(5) give SELECT a FROM t WHERE b=? ORDER BY a DESC LIMIT 5 with one parameter.
  sql_ = getLimit(getOrder(getWhere(fmt::format("SELECT {} FROM {}", getField(), tableName_))));
  TRY_VOID(checkParam(sql_, optParam_.size()));
  trace(sql_, optParam_);
  return withConnection([&](Connection& conn) { return conn.Query(sql_, optParam_); });
}

core::Result<core::Rows> Sqlite::Select() {
  return statement([&] { return selectUnlocked(); });
}

core::Result<core::Row> Sqlite::Find() {
  // This overrides any limit the caller set; Select then clears it along with the other options.
  Limit(1);
  core::Rows rows = TRY(Select());
  if (rows.empty()) return core::Fail(ErrNotFound);
  return std::move(rows.front());
}

core::Result<core::Value> Sqlite::Value(std::string_view field) {
  std::string name(field);
  Field(name).Limit(1);
  core::Rows rows = TRY(Select());
  if (rows.empty()) return core::Fail(ErrNotFound);
  auto it = rows.front().find(name);
  // A row without the named key yields an empty Value rather than ErrNotFound.
  return it == rows.front().end() ? core::Value() : it->second;
}

core::Result<int64_t> Sqlite::Count() {
  return statement([&]() -> core::Result<int64_t> {
    sql_ = getWhere("SELECT COUNT(*) FROM " + tableName_);
    TRY_VOID(checkParam(sql_, optParam_.size()));
    trace(sql_, optParam_);
    core::Rows rows = TRY(withConnection([&](Connection& conn) { return conn.Query(sql_, optParam_); }));
    int64_t count = 0;
    // The count is the first column of the last row returned; with no rows it stays 0.
    for (const core::Row& row : rows) {
      if (!row.empty()) count = core::AsInt(row.begin()->second);
    }
    return count;
  });
}

core::Result<int64_t> Sqlite::Insert(const core::Row& values) {
  return statement([&]() -> core::Result<int64_t> {
    std::vector<std::string> columns;
    Params params;
    columnsAndValues(values, columns, params);
    // Insert ignores any Where condition, and its marks are one per value by construction.
    sql_ = InsertSql(tableName_, columns);
    trace(sql_, params);
    return withConnection([&](Connection& conn) -> core::Result<int64_t> {
      TRY(conn.Exec(sql_, params));
      // Read on the same connection that ran the insert, while DBLock is still held.
      return conn.LastInsertId();
    });
  });
}

core::Result<int64_t> Sqlite::Update(const core::Row& values) {
  return statement([&]() -> core::Result<int64_t> {
    std::vector<std::string> columns;
    Params params;
    columnsAndValues(values, columns, params);
    // The SET values come first and the condition's parameters after them, matching the order of
    // the marks in UPDATE t SET a=?,b=? WHERE id=?.
    params.insert(params.end(), optParam_.begin(), optParam_.end());
    sql_ = UpdateSql(tableName_, columns, optWhere_);
    trace(sql_, params);
    return withConnection([&](Connection& conn) -> core::Result<int64_t> {
      Statement stmt = TRY(Statement::Prepare(conn, sql_));
      TRY_VOID(checkParam(sql_, params.size()));
      TRY_VOID(stmt.Bind(params));
      TRY(stmt.Fetch());
      return conn.Changes();
    });
  });
}

core::Result<int64_t> Sqlite::SetValue(std::string_view field, core::Value value) {
  return Update(core::Row{{std::string(field), std::move(value)}});
}

core::Result<int64_t> Sqlite::Delete() {
  return statement([&]() -> core::Result<int64_t> {
    // Without a Where condition this deletes every row of the table.
    sql_ = getWhere("DELETE FROM " + tableName_);
    TRY_VOID(checkParam(sql_, optParam_.size()));
    trace(sql_, optParam_);
    return withConnection([&](Connection& conn) { return conn.Exec(sql_, optParam_); });
  });
}

core::Result<InsertedRows> Sqlite::InsertBegin(const std::vector<Params>& rows,
                                               const std::vector<std::string>& columns) {
  return statement([&]() -> core::Result<InsertedRows> {
    sql_ = InsertSql(tableName_, columns);
    return withConnection([&](Connection& conn) -> core::Result<InsertedRows> {
      // BEGIN, each insert and COMMIT all run on this one borrowed connection.
      if (auto begun = conn.Exec("BEGIN", {}); !begun) {
        txErr_ = begun.error();
        return core::Fail(begun.error());
      }
      txErr_.reset();
      for (const Params& row : rows) trace(sql_, row);
      auto ids = InsertEach(conn, sql_, rows);
      if (!ids) {
        if (auto undone = conn.Exec("ROLLBACK", {}); !undone) Debug("回滚报错", undone.error().Text());
        return core::Fail(ids.error());
      }
      if (auto committed = conn.Exec("COMMIT", {}); !committed) {
        // A commit refused (busy) leaves the transaction open on a pooled connection.
        (void)conn.Exec("ROLLBACK", {});
        return core::Fail(committed.error());
      }
      return InsertedRows{static_cast<int64_t>(rows.size()), std::move(*ids)};
    });
  });
}

core::Status Sqlite::Begin() {
  std::lock_guard lock(DBLock);
  // A transaction left open by an earlier Begin is rolled back and its connection returned to the
  // pool before a new one starts.
  if (tx_ != nullptr) {
    (void)tx_->Exec("ROLLBACK", {});
    release(std::move(tx_));
  }
  auto conn = acquire();
  if (!conn) {
    txErr_ = conn.error();
    return core::Fail(conn.error());
  }
  if (auto begun = (*conn)->Exec("BEGIN", {}); !begun) {
    txErr_ = begun.error();
    release(std::move(*conn));
    return core::Fail(begun.error());
  }
  // txErr_ holds only the error of the latest Begin or InsertBegin; a successful BEGIN clears it.
  txErr_.reset();
  tx_ = std::move(*conn);
  return core::Ok();
}

core::Result<core::Rows> Sqlite::Query(std::string_view sql, const Params& params) {
  std::lock_guard lock(DBLock);
  TRY_VOID(checkParam(sql, params.size()));
  trace(std::string(sql), params);
  return withConnection([&](Connection& conn) { return conn.Query(sql, params); });
}

core::Result<int64_t> Sqlite::Exec(std::string_view sql, const Params& params) {
  TRY_VOID(checkParam(sql, params.size()));
  trace(std::string(sql), params);
  return withConnection([&](Connection& conn) { return conn.Exec(sql, params); });
}

core::Status Sqlite::Transact(const std::function<core::Status(Transaction&)>& body) {
  std::lock_guard lock(DBLock);
  return withConnection([&](Connection& conn) -> core::Status {
    TRY(conn.Exec("BEGIN", {}));
    Transaction tx(conn);
    core::Status done = body(tx);
    // Health is checked only after a successful body, so a savepoint that could not be undone or
    // released turns a good body into a rollback.
    if (done) done = tx.Health();
    if (done) {
      if (auto committed = conn.Exec("COMMIT", {}); !committed) done = core::Fail(committed.error());
    }
    // This one rollback covers a failing body, a broken savepoint and a refused commit.
    if (!done) (void)conn.Exec("ROLLBACK", {});
    return done;
  });
}

}  // namespace store
