/*
 * Creates or updates each catalogued database file so that it matches its Table entries. CheckDb
 * walks DbList, creates an empty file when one is missing and opens a builder on it. For a new
 * file it makes every table; for an existing file it creates each absent table or adds its missing
 * columns, then adds missing indexes. Every statement goes through Sqlite::Exec or Sqlite::Query,
 * and each failure is printed through Debug before the walk moves on.
 */
#include "store/schema.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "core/files.h"
#include "store/database.h"
#include "store/debug.h"

namespace store {
namespace {

std::string backquoted(std::string_view name) { return fmt::format("`{}`", name); }

std::string columnClause(const Column& column) {
  std::string clause = backquoted(column.ColumnName);
  // The catalogue's "int" becomes INTEGER because SQLite accepts AUTOINCREMENT only on an INTEGER
  // PRIMARY KEY; e.g. column id of type int with PrimaryKey gives `id` INTEGER PRIMARY KEY
  // AUTOINCREMENT. Other types and any Default are copied verbatim, so a Default must already be
  // SQL text.
  clause += column.Type == "int" ? " INTEGER" : " " + column.Type;
  if (column.PrimaryKey) clause += " PRIMARY KEY AUTOINCREMENT";
  if (!column.Default.empty()) clause += " DEFAULT " + column.Default;
  return clause;
}

bool hasName(const core::Rows& rows, const std::string& name) {
  for (const core::Row& row : rows) {
    auto it = row.find("name");
    if (it != row.end() && core::AsText(it->second) == name) return true;
  }
  return false;
}

void printFailure(const core::Error& err) { Debug(err.Text()); }

core::Status createEmptyFile(const std::string& path) {
  // NewSqlite refuses a missing file, so a zero-length file is made first; SQLite opens such a
  // file as an empty database.
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return core::Fail(fmt::format("open {}: {}", path, std::strerror(errno)));
  ::close(fd);
  return core::Ok();
}

int64_t storedTableCount(Sqlite& db, const Table& table, bool& failed) {
  auto rows = db.Query(
      fmt::format("SELECT COUNT(*) FROM sqlite_master WHERE type='table' AND name='{}';", table.name));
  // failed tells a query error apart from an absent table, since both return 0.
  failed = !rows;
  if (!rows) {
    printFailure(rows.error());
    return 0;
  }
  if (rows->empty()) return 0;
  auto it = rows->front().find("COUNT(*)");
  return it == rows->front().end() ? 0 : core::AsInt(it->second);
}

void upkeepExisting(Sqlite& db, const Database& database) {
  for (const Table& table : database.tables) {
    bool failed = false;
    int64_t count = storedTableCount(db, table, failed);
    // A table whose presence could not be read is left alone, indexes included.
    if (failed) continue;
    if (count == 0) {
      if (auto made = db.Exec(formatCreateTableSql(table)); !made) printFailure(made.error());
    } else {
      RepairTable(db, table);
    }
    // Runs for every table that could be read, whether it was just created or repaired.
    CheckIndex(db, table);
  }
}

// A new file gets its tables now and its indexes at the next start.
void createFresh(Sqlite& db, const Database& database) {
  for (const Table& table : database.tables) {
    if (auto made = db.Exec(formatCreateTableSql(table)); !made) printFailure(made.error());
  }
}

}  // namespace

std::string formatCreateTableSql(const Table& table) {
  std::vector<std::string> clauses;
  for (const Column& column : table.columns) clauses.push_back(columnClause(column));
  return fmt::format("CREATE TABLE IF NOT EXISTS {} (\n{}\n);", backquoted(table.name), fmt::join(clauses, ",\n"));
}

void RepairTable(Sqlite& db, const Table& table) {
  auto stored = db.Query(fmt::format("PRAGMA table_info({});", table.name));
  if (!stored) {
    printFailure(stored.error());
    return;
  }
  for (const Column& column : table.columns) {
    if (hasName(*stored, column.ColumnName)) continue;
    auto added = db.Exec(fmt::format("ALTER TABLE {} ADD COLUMN {}", table.name, columnClause(column)));
    if (!added) printFailure(added.error());
  }
}

void CheckIndex(Sqlite& db, const Table& table) {
  auto stored = db.Query(fmt::format("PRAGMA index_list({});", table.name));
  if (!stored) {
    printFailure(stored.error());
    return;
  }
  for (const Index& index : table.indexes) {
    if (hasName(*stored, index.IndexName)) continue;
    std::vector<std::string> columns;
    for (const std::string& c : index.Columns) columns.push_back(backquoted(c));
    auto made = db.Exec(fmt::format("CREATE {}INDEX {} ON {} ({});", index.Unique ? "UNIQUE " : "",
                                    backquoted(index.IndexName), backquoted(table.name), fmt::join(columns, ",")));
    // An index name already taken by another table of the database is expected (see the catalogue).
    if (!made && made.error().Text().find("already exists") == std::string::npos) printFailure(made.error());
  }
}

void CheckDb() {
  std::string dir = DataDir();
  // The MakeDirs result is dropped; a directory that could not be made shows up as the
  // file-creation failure below.
  if (!core::FileExists(dir)) (void)core::MakeDirs(dir, 0700);
  std::vector<std::unique_ptr<Sqlite>> opened;
  for (const Database& database : DbList()) {
    // The parts are joined with no separator, so the directory text must end in one.
    std::string file = dir + database.name + ".db";
    bool existed = core::FileExists(file);
    if (!existed) {
      core::Print("Create database file: " + file);
      if (auto made = createEmptyFile(file); !made) {
        printFailure(made.error());
        continue;
      }
    }
    auto db = NewSqlite(file, "");
    if (!db) {
      printFailure(db.error());
      continue;
    }
    if (existed) {
      upkeepExisting(**db, database);
    } else {
      createFresh(**db, database);
    }
    opened.push_back(std::move(*db));
  }
  // Each builder stays open until every database has been handled, and then all are closed
  // together.
  for (auto& db : opened) db->Close();
}

}  // namespace store
