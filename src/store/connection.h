#pragma once
// One SQLite connection, opened with the settings every connection of the
// service uses, and the prepared statement that runs on it. Values are bound as
// parameters, never spliced into statement text.

#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.h"
#include "core/value.h"
#include "store/params.h"

namespace store {



class Connection {
 public:
  // Opens an existing file only: a missing file is an error, never created here.
  static core::Result<std::unique_ptr<Connection>> Open(const std::string& file);
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // Runs one statement and reads every result row.
  core::Result<core::Rows> Query(std::string_view sql, const Params& params);
  // Runs one statement that yields no rows; the number of rows it changed.
  core::Result<int64_t> Exec(std::string_view sql, const Params& params);

  int64_t LastInsertId() const;
  int64_t Changes() const;
  // SQLite's own text for the last failure on this connection.
  core::Error LastError() const;
  sqlite3* raw() const { return db_; }

 private:
  explicit Connection(sqlite3* db) : db_(db) {}
  sqlite3* db_;
};

// A prepared statement; finalised when it goes out of scope unless Finalize was called.
class Statement {
 public:
  static core::Result<Statement> Prepare(Connection& conn, std::string_view sql);
  Statement(Statement&& other) noexcept;
  Statement& operator=(Statement&&) = delete;
  ~Statement();

  // Clears earlier bindings and binds `params` to the "?" marks in order.
  core::Status Bind(const Params& params);
  // Steps to the end, collecting rows; the statement is reset afterwards.
  core::Result<core::Rows> Fetch();
  // Finalises now and reports SQLite's complaint about it, if any.
  core::Status Finalize();

 private:
  Statement(Connection& conn, sqlite3_stmt* stmt) : conn_(&conn), stmt_(stmt) {}
  core::Row readRow() const;
  Connection* conn_;
  sqlite3_stmt* stmt_;
};

}  // namespace store
