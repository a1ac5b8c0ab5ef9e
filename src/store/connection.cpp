#include "store/connection.h"

#include <utility>

namespace store {
namespace {

// A statement waits this long for a lock held by another connection before failing.
constexpr int kBusyTimeoutMs = 5000;

core::Error errorOf(sqlite3* db) { return core::Error::New(sqlite3_errmsg(db)); }

int bindOne(sqlite3_stmt* stmt, int index, const core::Value& value) {
  return std::visit(
      [&](const auto& v) -> int {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, core::Null>) {
          return sqlite3_bind_null(stmt, index);
        } else if constexpr (std::is_same_v<T, int64_t>) {
          return sqlite3_bind_int64(stmt, index, v);
        } else if constexpr (std::is_same_v<T, double>) {
          return sqlite3_bind_double(stmt, index, v);
        } else if constexpr (std::is_same_v<T, bool>) {
          return sqlite3_bind_int64(stmt, index, v ? 1 : 0);
        } else {
          return sqlite3_bind_text64(stmt, index, v.data(), v.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
        }
      },
      value);
}

}  // namespace

core::Result<std::unique_ptr<Connection>> Connection::Open(const std::string& file) {
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    core::Error err = db != nullptr ? errorOf(db) : core::Error::New(sqlite3_errstr(rc));
    sqlite3_close_v2(db);
    return core::Fail(err);
  }
  std::unique_ptr<Connection> conn(new Connection(db));
  sqlite3_busy_timeout(db, kBusyTimeoutMs);
  for (const char* pragma : {"PRAGMA synchronous = NORMAL", "PRAGMA locking_mode = NORMAL"}) {
    if (sqlite3_exec(db, pragma, nullptr, nullptr, nullptr) != SQLITE_OK) return core::Fail(errorOf(db));
  }
  return conn;
}

Connection::~Connection() { sqlite3_close_v2(db_); }

core::Result<core::Rows> Connection::Query(std::string_view sql, const Params& params) {
  Statement stmt = TRY(Statement::Prepare(*this, sql));
  TRY_VOID(stmt.Bind(params));
  return stmt.Fetch();
}

core::Result<int64_t> Connection::Exec(std::string_view sql, const Params& params) {
  TRY(Query(sql, params));
  return Changes();
}

int64_t Connection::LastInsertId() const { return sqlite3_last_insert_rowid(db_); }
int64_t Connection::Changes() const { return sqlite3_changes64(db_); }
core::Error Connection::LastError() const { return errorOf(db_); }

core::Result<Statement> Statement::Prepare(Connection& conn, std::string_view sql) {
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(conn.raw(), sql.data(), static_cast<int>(sql.size()), &stmt, nullptr) != SQLITE_OK) {
    return core::Fail(conn.LastError());
  }
  // Whitespace or a comment alone prepares to nothing; treat it like an empty statement.
  if (stmt == nullptr) return core::Fail("empty statement");
  return Statement(conn, stmt);
}

Statement::Statement(Statement&& other) noexcept
    : conn_(other.conn_), stmt_(std::exchange(other.stmt_, nullptr)) {}

Statement::~Statement() { sqlite3_finalize(stmt_); }

core::Status Statement::Bind(const Params& params) {
  sqlite3_reset(stmt_);
  sqlite3_clear_bindings(stmt_);
  for (size_t i = 0; i < params.size(); ++i) {
    if (bindOne(stmt_, static_cast<int>(i + 1), params[i]) != SQLITE_OK) return core::Fail(conn_->LastError());
  }
  return core::Ok();
}

core::Result<core::Rows> Statement::Fetch() {
  core::Rows rows;
  for (;;) {
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) {
      rows.push_back(readRow());
      continue;
    }
    if (rc == SQLITE_DONE) break;
    core::Error err = conn_->LastError();
    sqlite3_reset(stmt_);
    return core::Fail(err);
  }
  sqlite3_reset(stmt_);
  return rows;
}

core::Status Statement::Finalize() {
  int rc = sqlite3_finalize(std::exchange(stmt_, nullptr));
  if (rc != SQLITE_OK) return core::Fail(sqlite3_errstr(rc));
  return core::Ok();
}

core::Row Statement::readRow() const {
  core::Row row;
  int n = sqlite3_column_count(stmt_);
  for (int i = 0; i < n; ++i) {
    const char* name = sqlite3_column_name(stmt_, i);
    core::Value value;
    switch (sqlite3_column_type(stmt_, i)) {
      case SQLITE_INTEGER:
        value = static_cast<int64_t>(sqlite3_column_int64(stmt_, i));
        break;
      case SQLITE_FLOAT:
        value = sqlite3_column_double(stmt_, i);
        break;
      case SQLITE_NULL:
        break;
      default: {  // text, and blobs handed on as text holding the same bytes
        const void* bytes = sqlite3_column_blob(stmt_, i);
        int size = sqlite3_column_bytes(stmt_, i);
        value = bytes == nullptr ? std::string() : std::string(static_cast<const char*>(bytes), size);
      }
    }
    row[name == nullptr ? std::string() : std::string(name)] = std::move(value);
  }
  return row;
}

}  // namespace store
