/*
 * Runs CheckDb against a temporary user directory, then reads back what it printed and what
 * sqlite_master holds. CheckDb creates data/ with mode 0700 and creates batch.db and logs.db when
 * they are missing, printing a line for each. It then brings their tables and columns in line with
 * the catalogue from DbList. Indexes are added for database files that already existed at the
 * start, so a fresh install gets them on its second start, and later starts change nothing. The
 * catalogue's SQL text and JSON forms are checked separately.
 */
#include "store/schema.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <set>
#include <string>

#include "core/files.h"
#include "core/settings.h"
#include "store/catalogue.h"
#include "store/sqlite.h"
#include "support/temp_dir.h"

namespace {

class CheckDbTest : public testing::Test {
 protected:
  void SetUp() override { core::settings::SetUserPath(dir_.path()); }

  std::string data(const std::string& file) const { return dir_.path() + "/data/" + file; }

  // What one start prints.
  std::string start() {
    testing::internal::CaptureStdout();
    store::CheckDb();
    return testing::internal::GetCapturedStdout();
  }

  std::set<std::string> names(const std::string& db, const std::string& type) {
    auto h = store::NewSqlite(data(db), "");
    // Names starting with sqlite_ belong to SQLite itself, such as the sqlite_sequence table that
    // AUTOINCREMENT creates, so they are excluded.
    auto rows = (*h)->Query("SELECT name FROM sqlite_master WHERE type=? AND name NOT LIKE 'sqlite_%'", {type});
    std::set<std::string> out;
    for (const auto& r : *rows) out.insert(core::AsText(r.at("name")));
    return out;
  }

  void rawExec(const std::string& db, const std::string& sql) {
    auto h = store::NewSqlite(data(db), "");
    ASSERT_TRUE(h.has_value());
    ASSERT_TRUE((*h)->Exec(sql).has_value()) << sql;
  }

  testing_support::TempDir dir_;
};

const std::set<std::string> kBatchTables{"script_type", "scripts", "script_task", "script_record", "exec_queue"};
const std::set<std::string> kIndexes{"type_id_index", "script_id_index", "ssh_id_index"};

TEST_F(CheckDbTest, FirstStartCreatesFilesAndTablesWithoutIndexes) {
  // Only the two new database files are announced; creating tables prints nothing.
  EXPECT_EQ(start(), "Create database file: " + data("batch.db") + "\nCreate database file: " + data("logs.db") + "\n");
  struct stat st {};
  ASSERT_EQ(::stat((dir_.path() + "/data").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(names("batch.db", "table"), kBatchTables);
  EXPECT_EQ(names("logs.db", "table"), std::set<std::string>{"logs"});
  // A file created on this start gets no indexes yet.
  EXPECT_TRUE(names("batch.db", "index").empty());
}

TEST_F(CheckDbTest, SecondStartAddsIndexesQuietlyAndLaterStartsDoNothing) {
  start();
  EXPECT_EQ(start(), "");  // includes the tolerated clash of exec_queue's script_id_index
  EXPECT_EQ(names("batch.db", "index"), kIndexes);
  auto h = store::NewSqlite(data("batch.db"), "");
  auto owner = (*h)->Query("SELECT tbl_name FROM sqlite_master WHERE name='script_id_index'");
  // The shared index name belongs to script_record.
  EXPECT_EQ(core::AsText(owner->at(0).at("tbl_name")), "script_record");
  EXPECT_EQ(start(), "");
  EXPECT_EQ(names("batch.db", "index"), kIndexes);
}

TEST_F(CheckDbTest, MissingColumnAndMissingTableAreAdded) {
  ASSERT_TRUE(core::MakeDirs(dir_.path() + "/data", 0700).has_value());
  // An empty file counts as an existing database, so only logs.db is announced below.
  ASSERT_TRUE(core::WriteFile(data("batch.db"), "").has_value());
  rawExec("batch.db", "CREATE TABLE scripts (script_id INTEGER PRIMARY KEY AUTOINCREMENT, script_name varchar)");
  rawExec("batch.db", "INSERT INTO scripts (script_name) VALUES ('old')");

  EXPECT_EQ(start(), "Create database file: " + data("logs.db") + "\n");

  EXPECT_EQ(names("batch.db", "table"), kBatchTables);
  auto h = store::NewSqlite(data("batch.db"), "");
  auto row = (*h)->Table("scripts").Find();
  ASSERT_TRUE(row.has_value());
  // The existing row picks up each added column's default: empty text for remark, 'shell' for
  // script_type and 0 for type_id.
  EXPECT_EQ(row->at("remark"), core::Value(std::string()));
  EXPECT_EQ(row->at("script_type"), core::Value(std::string("shell")));
  EXPECT_EQ(row->at("type_id"), core::Value(int64_t{0}));
  // Indexes come with the tables of an existing file at once.
  EXPECT_EQ(names("batch.db", "index"), kIndexes);
}

TEST_F(CheckDbTest, CorruptLogsDbPrintsTheCatalogueQueryError) {
  ASSERT_TRUE(core::MakeDirs(dir_.path() + "/data", 0700).has_value());
  // 4096 bytes with no SQLite header make every query fail. CheckDb prints that error and leaves
  // the file as it was.
  ASSERT_TRUE(core::WriteFile(data("logs.db"), std::string(4096, 'x')).has_value());
  std::string out = start();
  EXPECT_EQ(out, "Create database file: " + data("batch.db") + "\nfile is not a database\n");
  EXPECT_EQ(core::ReadFile(data("logs.db")), std::string(4096, 'x'));
}

TEST(Catalogue, CreateStatementOfOneTable) {
  // The first table of the first database is script_type.
  const store::Table& scriptType = store::DbList().at(0).tables.at(0);
  // Names are backquoted, a DEFAULT clause is written even on the primary key, and every column
  // line but the last ends in a comma.
  EXPECT_EQ(store::formatCreateTableSql(scriptType),
            "CREATE TABLE IF NOT EXISTS `script_type` (\n"
            "`type_id` INTEGER PRIMARY KEY AUTOINCREMENT DEFAULT 0,\n"
            "`type_name` varchar DEFAULT '',\n"
            "`create_time` INTEGER DEFAULT 0\n"
            ");");
}

TEST(Catalogue, ShapeAndRecords) {
  const auto& list = store::DbList();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].name, "batch");
  EXPECT_EQ(list[0].tables.size(), 5u);
  EXPECT_EQ(list[1].name, "logs");
  const store::Table& task = list[0].tables.at(2);
  EXPECT_EQ(task.name, "script_task");
  EXPECT_EQ(task.columns.size(), 19u);
  // Defaults are stored as SQL literals with their quotes, so they go into DEFAULT as they are.
  EXPECT_EQ(task.columns.at(5).Default, "'once'");
  // Comments may span lines; this one has nine.
  EXPECT_EQ(std::count(task.columns.at(6).Comment.begin(), task.columns.at(6).Comment.end(), '\n'), 8);

  // The column list is split at commas.
  store::Index idx = store::ParseIndex("ab", "a,b", "INDEX", true, "c");
  EXPECT_EQ(idx.Columns, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(store::ToJson(idx).dump(),
            R"({"index_name":"ab","columns":["a","b"],"index_type":"INDEX","unique":true,"comment":"c"})");
  EXPECT_EQ(store::ToJson(store::ParseColumn("x", "int", false, "0", "n")).dump(),
            R"({"column_name":"x","type":"int","primary_key":false,"default":"0","comment":"n"})");
}

}  // namespace
