/*
 * Exercises the Sqlite query builder on a temporary file holding table t, whose name column is
 * UNIQUE. Table, Where, Field, Order and Limit only record options. The next statement method
 * builds SQL from them, runs it with bound parameters and, once it has a table to run against,
 * clears every option but the table, whether the statement succeeds or fails. A trace hook records
 * each statement's SQL and parameters so tests can assert on the exact text. Transactions are
 * checked through a second raw sqlite3 connection, which sees only committed rows.
 */
#include "store/sqlite.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "core/files.h"
#include "core/settings.h"
#include "store/database.h"
#include "store/transaction.h"
#include "support/temp_dir.h"

namespace {

using core::Row;
using core::Value;

// One traced statement: its SQL text and bound parameters.
struct Ran {
  std::string sql;
  store::Params params;
};

class SqliteTest : public testing::Test {
 protected:
  void SetUp() override {
    file_ = dir_ / "t.db";
    // NewSqlite refuses a file that does not exist, so an empty one is written first.
    ASSERT_TRUE(core::WriteFile(file_, "").has_value());
    auto made = store::NewSqlite(file_, "");
    ASSERT_TRUE(made.has_value());
    db_ = std::move(*made);
    ASSERT_TRUE(db_->Exec("CREATE TABLE t (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT UNIQUE, n INTEGER)").has_value());
    // Every statement the builder runs is appended to ran_, and the tests read it by index.
    db_->SetTrace([this](const std::string& sql, const store::Params& params) { ran_.push_back({sql, params}); });
    db_->Table("t");
  }

  void insertNames(std::initializer_list<const char*> names) {
    int64_t n = 0;
    // n counts up from 1, so the rows get n = 1, 2, 3 in the order given.
    for (const char* name : names) ASSERT_TRUE(db_->Insert(Row{{"name", name}, {"n", ++n}}).has_value());
    // The inserts' trace entries are dropped so that ran_[0] is the test's own first statement.
    ran_.clear();
  }

  // Rows of t counted over a connection of its own, outside the builder.
  int64_t countOutside() {
    // A separate connection sees only committed data, so this shows what a transaction has made
    // visible. It returns -1 if the count yields no row.
    sqlite3* raw = nullptr;
    sqlite3_open(file_.c_str(), &raw);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(raw, "SELECT COUNT(*) FROM t", -1, &stmt, nullptr);
    int64_t n = sqlite3_step(stmt) == SQLITE_ROW ? sqlite3_column_int64(stmt, 0) : -1;
    sqlite3_finalize(stmt);
    sqlite3_close(raw);
    return n;
  }

  std::vector<std::string> names(const core::Rows& rows) {
    std::vector<std::string> out;
    for (const Row& r : rows) out.push_back(core::AsText(r.at("name")));
    return out;
  }

  testing_support::TempDir dir_;
  std::string file_;
  std::unique_ptr<store::Sqlite> db_;
  std::vector<Ran> ran_;
};

TEST_F(SqliteTest, FindBuildsItsSelectWithOneBoundParameterAndReportsNotFound) {
  // Table only records the name, so the table can be created afterwards. ran_ is then cleared so
  // the CREATE statement is not counted.
  db_->Table("script_type");
  ASSERT_TRUE(db_->Exec("CREATE TABLE script_type (type_id INTEGER PRIMARY KEY, type_name TEXT)").has_value());
  ran_.clear();

  auto row = db_->Where("type_id = ?", 5).Find();

  ASSERT_FALSE(row.has_value());
  EXPECT_TRUE(row.error().Is(store::ErrNotFound));
  EXPECT_EQ(row.error().Text(), "not found");
  ASSERT_EQ(ran_.size(), 1u);
  EXPECT_EQ(ran_[0].sql, "SELECT * FROM script_type WHERE type_id = ? LIMIT 1");
  EXPECT_EQ(ran_[0].params, store::Params{Value(int64_t{5})});
  // The pending SQL reads back empty once the statement has run.
  EXPECT_EQ(db_->Sql(), "");
}

TEST_F(SqliteTest, PlaceholderMismatchFailsBeforeRunning) {
  // The number of '?' is compared with the bound values before anything runs, so nothing is
  // traced. The message gives the required count and the bound count.
  auto rows = db_->Where("id = ? AND name = ?", 1).Select();
  ASSERT_FALSE(rows.has_value());
  EXPECT_EQ(rows.error().Text(), "参数数量不匹配，要求绑定2个参数，实际绑定1个参数");
  EXPECT_TRUE(ran_.empty());

  auto q = db_->Query("SELECT ?", {});
  ASSERT_FALSE(q.has_value());
  EXPECT_EQ(q.error().Text(), "参数数量不匹配，要求绑定1个参数，实际绑定0个参数");
  // Exec is checked the same way, here with one value and no placeholder.
  EXPECT_FALSE(db_->Exec("DELETE FROM t", {Value(int64_t{1})}).has_value());
}

TEST_F(SqliteTest, OrderAndLimit) {
  insertNames({"a", "b", "c"});
  // The direction is matched without regard to case; an unknown word such as down falls back to
  // ASC.
  EXPECT_EQ(names(*db_->Order("name", "desc").Select()), (std::vector<std::string>{"c", "b", "a"}));
  EXPECT_EQ(names(*db_->Order("name", "down").Select()), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(ran_[1].sql, "SELECT * FROM t ORDER BY name ASC");
  // Limit(1, 10) means offset 1, then up to 10 rows, so row a is skipped.
  EXPECT_EQ(names(*db_->Order("id", "ASC").Limit(1, 10).Select()), (std::vector<std::string>{"b", "c"}));
  EXPECT_EQ(ran_[2].sql, "SELECT * FROM t ORDER BY id ASC LIMIT 1,10");
  // Limit with no argument drops the earlier Limit(2), so the SQL carries no LIMIT.
  EXPECT_EQ(db_->Limit(2).Limit().Select()->size(), 3u);
  EXPECT_EQ(ran_[3].sql, "SELECT * FROM t");
  EXPECT_EQ(db_->Field("name", "n").Limit(2).Select()->size(), 2u);
  EXPECT_EQ(ran_[4].sql, "SELECT name,n FROM t LIMIT 2");
}

TEST_F(SqliteTest, EveryStatementClearsItsOptions) {
  insertNames({"a", "b", "c"});
  // Count keeps only the Where condition; Field, Order and Limit leave no trace in its SQL.
  EXPECT_EQ(*db_->Where("name = ?", "a").Field("id").Order("id", "DESC").Limit(1).Count(), 1);
  EXPECT_EQ(ran_[0].sql, "SELECT COUNT(*) FROM t WHERE name = ?");
  // The condition went with the Count: this selects every row.
  EXPECT_EQ(db_->Select()->size(), 3u);
  EXPECT_EQ(ran_[1].sql, "SELECT * FROM t");
  // A failed statement clears as well.
  EXPECT_FALSE(db_->Where("nosuch = ?", 1).Select().has_value());
  EXPECT_EQ(db_->Select()->size(), 3u);
}

TEST_F(SqliteTest, WithoutTableNothingRunsAndNothingIsCleared) {
  // An empty Table leaves no table to run against, and the Where stays pending because no
  // statement gets far enough to clear it.
  db_->Table("").Where("name = ?", "b");
  auto rows = db_->Select();
  ASSERT_FALSE(rows.has_value());
  EXPECT_TRUE(rows.error().Is(store::ErrNoTable));
  EXPECT_EQ(rows.error().Text(), "错误：未指定要操作的表名");
  for (auto failed : {db_->Count().has_value(), db_->Insert(Row{{"n", 1}}).has_value(),
                      db_->Update(Row{{"n", 1}}).has_value(), db_->Delete().has_value(),
                      db_->InsertBegin({}, {"n"}).has_value()}) {
    EXPECT_FALSE(failed);
  }
  EXPECT_TRUE(ran_.empty());
  db_->Table("t");
  ASSERT_TRUE(db_->Select().has_value());
  // The Where set before the failures is applied once a table is given.
  EXPECT_EQ(ran_[0].sql, "SELECT * FROM t WHERE name = ?");
}

TEST_F(SqliteTest, ValuesKeepTheirTypes) {
  ASSERT_TRUE(db_->Exec("CREATE TABLE v (i INTEGER, d REAL, s TEXT, z, b BLOB)").has_value());
  db_->Table("v");
  // 2^40 needs more than 32 bits, and the text holds an embedded NUL, so its length is 3.
  ASSERT_TRUE(db_->Insert(Row{{"i", int64_t{1} << 40}, {"d", 2.5}, {"s", std::string("x\0y", 3)}, {"z", core::Null{}},
                              {"b", true}})
                  .has_value());
  // b is overwritten with a two-byte blob, which reads back as a string of those bytes.
  ASSERT_TRUE(db_->Exec("UPDATE v SET b = x'00ff'").has_value());
  Row row = *db_->Find();
  EXPECT_EQ(row.at("i"), Value(int64_t{1} << 40));
  EXPECT_EQ(row.at("d"), Value(2.5));
  EXPECT_EQ(row.at("s"), Value(std::string("x\0y", 3)));
  EXPECT_TRUE(core::IsNull(row.at("z")));
  EXPECT_EQ(row.at("b"), Value(std::string("\x00\xff", 2)));
  // Value fetches one column of the first row with LIMIT 1.
  EXPECT_EQ(*db_->Value("i"), Value(int64_t{1} << 40));
  EXPECT_EQ(ran_.back().sql, "SELECT i FROM v LIMIT 1");
  // Query rows are keyed by the result column name, here COUNT(*).
  EXPECT_EQ(*db_->Query("SELECT COUNT(*) FROM v"), (core::Rows{Row{{"COUNT(*)", int64_t{1}}}}));
  EXPECT_TRUE(db_->Where("i = ?", 0).Value("i").error().Is(store::ErrNotFound));
}

TEST_F(SqliteTest, InsertUpdateSetValueDelete) {
  auto id = db_->Insert(Row{{"name", "a"}, {"n", 1}});
  ASSERT_TRUE(id.has_value());
  EXPECT_EQ(*id, 1);
  // Insert returns the new row id, and the columns come out as n,name although the Row lists name
  // first.
  EXPECT_EQ(ran_[0].sql, "INSERT INTO t (n,name) VALUES (?,?)");
  EXPECT_EQ(*db_->Insert(Row{{"name", "b"}}), 2);

  EXPECT_EQ(*db_->Where("id = ?", 1).Update(Row{{"name", "z"}, {"n", 7}}), 1);
  EXPECT_EQ(ran_[2].sql, "UPDATE t SET n=?,name=? WHERE id = ?");
  // SET values are bound before the WHERE values.
  EXPECT_EQ(ran_[2].params, (store::Params{Value(int64_t{7}), Value(std::string("z")), Value(int64_t{1})}));
  EXPECT_EQ(*db_->SetValue("n", 9), 2);  // no condition: every row
  EXPECT_EQ(*db_->Where("n = ?", 9).Count(), 2);

  // An empty Row still reaches SQLite and fails there with a syntax error.
  auto empty = db_->Update(Row{});
  ASSERT_FALSE(empty.has_value());
  EXPECT_NE(empty.error().Text().find("syntax error"), std::string::npos) << empty.error().Text();

  auto clash = db_->Insert(Row{{"name", "b"}});
  ASSERT_FALSE(clash.has_value());
  // SQLite's constraint message is passed on unchanged.
  EXPECT_EQ(clash.error().Text(), "UNIQUE constraint failed: t.name");

  EXPECT_EQ(*db_->Where("name = ?", "z").Delete(), 1);
  EXPECT_EQ(ran_.back().sql, "DELETE FROM t WHERE name = ?");
  // With no condition, Delete removes the one remaining row, b.
  EXPECT_EQ(*db_->Delete(), 1);
  EXPECT_EQ(*db_->Count(), 0);
}

TEST_F(SqliteTest, InsertBeginIsAllOrNothing) {
  insertNames({"taken"});
  // The middle row clashes with 'taken', and no row of the batch is kept: the outside count stays
  // 1.
  auto bad = db_->InsertBegin({{Value("x"), Value(int64_t{1})}, {Value("taken"), Value(int64_t{2})},
                               {Value("y"), Value(int64_t{3})}},
                              {"name", "n"});
  ASSERT_FALSE(bad.has_value());
  EXPECT_EQ(bad.error().Text(), "UNIQUE constraint failed: t.name");
  EXPECT_EQ(countOutside(), 1);

  auto good = db_->InsertBegin({{Value("x"), Value(int64_t{1})}, {Value("y"), Value(int64_t{2})}}, {"name", "n"});
  ASSERT_TRUE(good.has_value());
  EXPECT_EQ(good->count, 2);
  // The ids continue from 2 after 'taken', and the columns keep the given order, name then n,
  // unlike Insert.
  EXPECT_EQ(good->ids, (std::vector<int64_t>{2, 3}));
  EXPECT_EQ(ran_.back().sql, "INSERT INTO t (name,n) VALUES (?,?)");
  EXPECT_EQ(countOutside(), 3);
}

TEST_F(SqliteTest, BeginKeepsAConnectionOfItsOwnUntilClose) {
  ASSERT_TRUE(db_->Begin().has_value());
  EXPECT_TRUE(db_->HasTx());
  EXPECT_FALSE(db_->TxErr().has_value());
  // The other statements of the handle go on beside the open transaction.
  insertNames({"a"});
  EXPECT_EQ(*db_->Count(), 1);
  // Close ends the transaction along with the handle, and every later statement fails with
  // ErrClosed.
  db_->Close();
  EXPECT_TRUE(db_->closed());
  EXPECT_FALSE(db_->HasTx());
  auto after = db_->Count();
  ASSERT_FALSE(after.has_value());
  EXPECT_TRUE(after.error().Is(store::ErrClosed));
}

TEST_F(SqliteTest, TransactShowsEverythingAtCommitOrNothing) {
  ASSERT_TRUE(db_->Exec("CREATE TABLE child (id INTEGER PRIMARY KEY, parent INTEGER, name TEXT UNIQUE)").has_value());
  core::Status children;
  int64_t seenInside = -1;
  // Transact runs the callback inside one transaction. TRY returns an error early, any returned
  // error rolls everything back, and Ok commits.
  auto unit = db_->Transact([&](store::Transaction& tx) -> core::Status {
    int64_t parent = TRY(tx.Insert("t", Row{{"name", "parent"}}));
    // When its callback fails, Savepoint rolls back only its own work and returns the error. The
    // outer callback ignores that error, so the parent row still commits.
    children = tx.Savepoint([&]() -> core::Status {
      // The second child repeats the name a, which breaks the UNIQUE rule.
      TRY(tx.InsertRows("child", {"parent", "name"},
                        {{Value(parent), Value("a")}, {Value(parent), Value("a")}}));
      return core::Ok();
    });
    // Read from outside before the commit, so 0 is expected.
    seenInside = countOutside();
    return core::Ok();
  });
  ASSERT_TRUE(unit.has_value());
  EXPECT_EQ(seenInside, 0);
  ASSERT_FALSE(children.has_value());
  EXPECT_EQ(children.error().Text(), "UNIQUE constraint failed: child.name");
  EXPECT_EQ(countOutside(), 1);
  // No child row survives the savepoint rollback.
  EXPECT_EQ(*db_->Table("child").Count(), 0);

  // Returning an error after a successful insert discards that insert, so the count stays 1.
  auto failed = db_->Transact([&](store::Transaction& tx) -> core::Status {
    TRY(tx.Insert("t", Row{{"name", "gone"}}));
    return core::Fail("changed my mind");
  });
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(countOutside(), 1);
}

TEST(OpenDatabase, MissingFileGivesNoBuilderAndOneLine) {
  testing_support::TempDir dir;
  core::settings::SetUserPath(dir.path());
  testing::internal::CaptureStdout();
  // M returns nullptr when the database file is missing and prints one line with its path.
  auto db = store::M("scripts", "batch");
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(db, nullptr);
  EXPECT_EQ(out, "数据库文件不存在:  " + dir.path() + "/data/batch.db\n");

  // NewSqlite reports the same missing file as ErrNoDbFile.
  auto direct = store::NewSqlite(dir / "none.db", "");
  ASSERT_FALSE(direct.has_value());
  EXPECT_TRUE(direct.error().Is(store::ErrNoDbFile));
  EXPECT_EQ(direct.error().Text(), "错误：指定数据库文件不存在");
}

TEST(OpenDatabase, MOpensTheNamedDatabaseOrDataDb) {
  testing_support::TempDir dir;
  core::settings::SetUserPath(dir.path());
  ASSERT_TRUE(core::MakeDirs(dir / "data", 0700).has_value());
  ASSERT_TRUE(core::WriteFile(dir / "data/data.db", "").has_value());
  ASSERT_TRUE(core::WriteFile(dir / "data/batch.db", "").has_value());
  // With no database name M opens data/data.db, a name selects data/<name>.db, and the builder
  // gets the table name.
  auto host = store::M("ssh_info");
  ASSERT_NE(host, nullptr);
  EXPECT_EQ(host->DbFile(), dir.path() + "/data/data.db");
  EXPECT_EQ(host->TableName(), "ssh_info");
  EXPECT_FALSE(host->closed());
  auto batch = store::M("scripts", "batch");
  ASSERT_NE(batch, nullptr);
  EXPECT_EQ(batch->DbFile(), dir.path() + "/data/batch.db");
}

}  // namespace
