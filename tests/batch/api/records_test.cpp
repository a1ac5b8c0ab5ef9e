/*
 * Tests the listing of execution records and queue rows. SetUp leaves three records and four queue
 * rows in all: a manual run of first on servers 1 and 2, a run of the task nightly for second on
 * server 3, and a manual run of second on server 4.
 */
#include "batch/api/records.h"

#include "batch/api/crontab_execution.h"
#include "batch/api/executions.h"
#include "batch_fixture.h"

namespace batch_api_test {
namespace {

using batch::api::GetScriptExecQueue;
using batch::api::GetScriptRecord;

class RecordsTest : public BatchApiTest {
 protected:
  void SetUp() override {
    first_ = createScript("first");
    second_ = createScript("second");
    run(first_, "1,2");
    task_ = createTask("nightly", second_, "3");
    // Runs the task without going through a handler; the ASSERT stops SetUp if the run fails.
    ASSERT_TRUE(batch::api::ExecuteCrontabTo(task_).has_value());
    run(second_, "4");
  }

  void run(int64_t script, const std::string& servers) {
    EXPECT_TRUE(Call(batch::api::ExecuteScript, {{"script_id", std::to_string(script)}, {"ssh_id_list", servers}}).status);
  }

  std::vector<std::string> abstracts(const Params& params = {}) {
    Answer a = Call(GetScriptRecord, params);
    EXPECT_TRUE(a.status) << a.body;
    std::vector<std::string> out;
    for (const auto& row : a.data["list"]) out.push_back(row["abstract"]);
    return out;
  }

  int64_t first_ = 0, second_ = 0, task_ = 0;
};

TEST_F(RecordsTest, RecordsNewestFirstWithTheirLabels) {
  Answer a = Call(GetScriptRecord);
  EXPECT_EQ(a.msg, "获取脚本执行记录成功");
  ASSERT_EQ(a.data["list"].size(), 3u);
  EXPECT_EQ(KeysOf(a.data["list"][0]),
            (std::vector<std::string>{"abstract", "create_time", "end_time", "executing_count", "fail_count",
                                      "record_id", "result", "script_id", "ssh_id_list", "ssh_type_id_list",
                                      "start_time", "status", "success_count", "task_id", "total_count"}));
  // Records are listed newest first, so record 3, the last manual run, leads.
  EXPECT_EQ(a.data["list"][0]["record_id"], 3);
  // Task runs are labelled with the task's name in brackets.
  EXPECT_EQ(abstracts(), (std::vector<std::string>{"手动执行", "计划任务[nightly]", "手动执行"}));

  EXPECT_TRUE(Call(batch::api::RemoveCrontab, {{"task_id", std::to_string(task_)}}).status);
  // Once the task is removed, its record is labelled as a manual run.
  EXPECT_EQ(abstracts(), (std::vector<std::string>{"手动执行", "手动执行", "手动执行"}));
}

TEST_F(RecordsTest, Filters) {
  std::string second = std::to_string(second_);
  EXPECT_EQ(abstracts({{"script_id", second}}).size(), 2u);
  EXPECT_EQ(abstracts({{"script_id", second}, {"task_id", std::to_string(task_)}}),
            std::vector<std::string>{"计划任务[nightly]"});
  // A script id of 0 or an empty one means no filter.
  EXPECT_EQ(abstracts({{"script_id", "0"}}).size(), 3u);
  EXPECT_EQ(abstracts({{"script_id", ""}}).size(), 3u);

  Answer none = Call(GetScriptRecord, {{"script_id", "00"}});  // filters on script 0
  EXPECT_TRUE(none.status);
  // An empty result has null as its list and a total of 0.
  EXPECT_EQ(none.data["list"], nullptr);
  EXPECT_EQ(none.data["page"]["total_line"], 0);
  EXPECT_EQ(abstracts({{"task_id", "abc"}}).size(), 2u);  // not a number: task 0, the manual runs
}

TEST_F(RecordsTest, PagingClamps) {
  // Page 9 is clamped to the last page. With three records at two a page that is page 2, which
  // holds only record 1.
  Answer a = Call(GetScriptRecord, {{"p", "9"}, {"rows", "2"}});
  ASSERT_EQ(a.data["list"].size(), 1u);
  EXPECT_EQ(a.data["list"][0]["record_id"], 1);
  EXPECT_EQ(a.data["page"]["current_page"], 2);
}

TEST_F(RecordsTest, QueueRowsOfOneExecutionHighestFirst) {
  Answer a = Call(GetScriptExecQueue, {{"record_id", "1"}});
  EXPECT_TRUE(a.status);
  EXPECT_EQ(a.msg, "获取脚本执行队列成功");
  ASSERT_EQ(a.data["list"].size(), 2u);
  EXPECT_EQ(KeysOf(a.data["list"][0]), (std::vector<std::string>{"create_time", "end_time", "queue_id", "record_id",
                                                                   "result", "script_id", "ssh_id", "start_time",
                                                                   "status"}));
  // Rows are listed highest queue id first, so server 2 comes before server 1.
  EXPECT_EQ(a.data["list"][0]["ssh_id"], 2);
  EXPECT_EQ(a.data["list"][1]["ssh_id"], 1);
  EXPECT_EQ(Call(GetScriptExecQueue).data["list"].size(), 4u);
  // second has the task run's row for server 3 and the manual run's row for server 4.
  EXPECT_EQ(Call(GetScriptExecQueue, {{"script_id", std::to_string(second_)}}).data["list"].size(), 2u);
  Answer none = Call(GetScriptExecQueue, {{"record_id", "77"}});
  EXPECT_TRUE(none.status);
  EXPECT_EQ(none.data["list"], nullptr);
}

TEST_F(RecordsTest, FailuresCarryTheirMessages) {
  RunSql("batch", "DROP TABLE script_record");
  RunSql("batch", "DROP TABLE exec_queue");
  Answer records = Call(GetScriptRecord);
  // Both listings refuse with [] data, but only the record listing passes SQLite's error text on.
  ExpectRefused(records, "获取脚本执行记录失败", core::Json::array());
  EXPECT_EQ(records.error_msg, "no such table: script_record");
  Answer queue = Call(GetScriptExecQueue);
  ExpectRefused(queue, "获取脚本执行队列失败", core::Json::array());
  EXPECT_EQ(queue.error_msg, "");
}

}  // namespace
}  // namespace batch_api_test
