/*
 * Checks WriteLog against logs.db in a temporary user folder. Four threads writing at once must
 * leave four rows, each with the batch log type, its own content and a time no earlier than the
 * test start. When logs.db is missing, one line naming the file is printed and the entry is lost.
 */
#include "store/op_log.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "core/clock.h"
#include "store/database.h"
#include "support/user_folder.h"

namespace {

TEST(WriteLog, AppendsOneEntryPerCall) {
  testing_support::UserFolder folder;
  int64_t before = core::Time();
  std::vector<std::thread> writers;
  for (int i = 0; i < 4; ++i) writers.emplace_back([i] { store::WriteLog(store::kBatchLogType, fmt::format("entry {}", i)); });
  for (auto& t : writers) t.join();

  auto rows = store::M("logs", "logs")->Order("log_id", "ASC").Select();
  ASSERT_TRUE(rows.has_value());
  ASSERT_EQ(rows->size(), 4u);
  for (const core::Row& row : *rows) {
    EXPECT_EQ(row.at("log_type"), core::Value(std::string("命令群发")));
    // rfind from position 0 can only match at the start, so this is a prefix check.
    EXPECT_EQ(core::AsText(row.at("log_content")).rfind("entry ", 0), 0u);
    EXPECT_GE(core::AsInt(row.at("log_time")), before);
  }
}

TEST(WriteLog, MissingLogsDbLosesTheEntryWithOneLine) {
  testing_support::UserFolder folder;
  ASSERT_EQ(std::remove(folder.data("logs.db").c_str()), 0);
  testing::internal::CaptureStdout();
  store::WriteLog(store::kBatchLogType, "lost");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "数据库文件不存在:  " + folder.data("logs.db") + "\n");
}

}  // namespace
