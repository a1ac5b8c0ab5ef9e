/*
 * Covers the crontab actions through their handlers: creation and its refusals, modification,
 * info, listing, removal, and running a task, which writes an execution record plus queue rows.
 * SetUp makes one script that every task here runs. Creation stores schedule fields as they are
 * given, and execution runs a task whatever its status, even when its script is missing or it has
 * no valid server.
 */
#include "batch/api/crontabs.h"

#include "batch/api/crontab_execution.h"
#include "batch_fixture.h"

namespace batch_api_test {
namespace {

using batch::api::CreateCrontab;
using batch::api::ExecuteCrontab;
using batch::api::GetCrontabInfo;
using batch::api::GetCrontabList;
using batch::api::GetCrontabRecord;
using batch::api::ModifyCrontab;
using batch::api::RemoveCrontab;

class CrontabsTest : public BatchApiTest {
 protected:
  void SetUp() override { script_ = createScript("backup"); }

  core::Json info(int64_t task) { return Call(GetCrontabInfo, {{"task_id", std::to_string(task)}}).data; }

  // Parameters for a valid modification with both server lists filled. ssh_id_list sits at index
  // 3, which is the entry the refusal case blanks.
  Params modification(int64_t task) {
    return {{"task_id", std::to_string(task)}, {"script_id", std::to_string(script_)}, {"ssh_type_id_list", "2"},
            {"ssh_id_list", "1"},             {"task_type", "once"},                   {"cycle", "WEEK"}};
  }

  int64_t script_ = 0;
};

TEST_F(CrontabsTest, CreateStoresTheScheduleAsReceived) {
  // Neither task_type nor cycle is checked, day 40 is kept, and the non-numeric hour is stored as
  // 0. No ssh_id_list is sent, because ssh_type_id_list alone is enough to give the task targets.
  Answer a = Call(CreateCrontab, {{"task_name", "odd"},
                                  {"script_id", std::to_string(script_)},
                                  {"task_type", "whenever"},
                                  {"cycle", "EVERY-FULL-MOON"},
                                  {"ssh_type_id_list", "4"},
                                  {"day", "40"},
                                  {"hour", "x"},
                                  {"remark", "r"}});
  EXPECT_TRUE(a.status);
  EXPECT_EQ(a.msg, "创建定时任务成功");
  core::Json task = info(a.data.get<int64_t>());
  EXPECT_EQ(task.size(), 19u);
  EXPECT_EQ(task["task_type"], "whenever");
  EXPECT_EQ(task["cycle"], "EVERY-FULL-MOON");
  EXPECT_EQ(task["day"], 40);
  EXPECT_EQ(task["hour"], 0);
  EXPECT_EQ(task["ssh_id_list"], "");
  // A new task starts with status 1 and an empty run state.
  EXPECT_EQ(task["status"], 1);
  EXPECT_EQ(task["task_status"], 0);
  EXPECT_EQ(task["last_exec_time"], 0);
  EXPECT_EQ(task["task_result"], "");
  EXPECT_EQ(LogContents().back(), "创建定时任务: odd");
}

TEST_F(CrontabsTest, CreateRefusals) {
  const Params full{{"task_name", "n"}, {"script_id", "1"}, {"task_type", "once"}, {"cycle", "DAY"}, {"ssh_id_list", "1"}};
  // Each of the five parameters is dropped in turn. Dropping ssh_id_list is refused only because
  // this set has no ssh_type_id_list; the first test shows that either list alone is enough.
  for (size_t drop = 0; drop < full.size(); ++drop) {
    Params p = full;
    p.erase(p.begin() + static_cast<long>(drop));
    ExpectRefused(Call(CreateCrontab, p), "参数错误");
  }
}

TEST_F(CrontabsTest, ModifyNeedsBothListsKeepsTheNameAndDefaultsStatusToZero) {
  int64_t task = createTask("groups only", script_, "", "2");
  Params p = modification(task);
  // Unlike creation, modification needs ssh_id_list as well as the groups.
  p[3].second = "";
  ExpectRefused(Call(ModifyCrontab, p), "参数错误");
  Params missing = modification(999);
  ExpectRefused(Call(ModifyCrontab, missing), "指定定时任务不存在");

  Params change = modification(task);
  change.push_back({"task_name", "renamed"});
  change.push_back({"minute", "15"});
  Answer a = Call(ModifyCrontab, change);
  EXPECT_TRUE(a.status);
  EXPECT_EQ(a.msg, "修改定时任务成功");
  core::Json stored = info(task);
  // The task_name sent to modify is ignored, and the log line uses the stored name.
  EXPECT_EQ(stored["task_name"], "groups only");
  // Status is not carried over from the task. When it is left out it becomes 0, even though the
  // task was created with 1.
  EXPECT_EQ(stored["status"], 0);
  EXPECT_EQ(stored["cycle"], "WEEK");
  EXPECT_EQ(stored["minute"], 15);
  EXPECT_EQ(stored["ssh_id_list"], "1");
  EXPECT_EQ(LogContents().back(), "修改定时任务: groups only");

  change.push_back({"status", "1"});
  EXPECT_TRUE(Call(ModifyCrontab, change).status);
  EXPECT_EQ(info(task)["status"], 1);
}

TEST_F(CrontabsTest, InfoListAndRemove) {
  int64_t a = createTask("alpha", script_, "1");
  createTask("beta", script_, "1");
  createTask("gamma_1", script_, "1");
  ExpectRefused(Call(GetCrontabInfo), "task_id不能为空");
  ExpectRefused(Call(GetCrontabInfo, {{"task_id", "0"}}), "指定定时任务不存在");
  EXPECT_EQ(Call(GetCrontabInfo, {{"task_id", std::to_string(a)}}).msg, "获取定时任务信息成功");

  // Three tasks at two rows a page: newest first, so gamma_1 leads, and there are two pages.
  Answer list = Call(GetCrontabList, {{"rows", "2"}});
  EXPECT_EQ(list.msg, "获取定时任务列表成功");
  EXPECT_EQ(KeysOf(list.data), (std::vector<std::string>{"list", "page"}));
  ASSERT_EQ(list.data["list"].size(), 2u);
  EXPECT_EQ(list.data["list"][0]["task_name"], "gamma_1");
  EXPECT_EQ(list.data["page"]["total_page"], 2);
  EXPECT_EQ(Call(GetCrontabList, {{"search", "a_1"}}).data["list"].size(), 1u);
  // No match gives an empty array here, whereas a record listing with nothing to show gives null.
  EXPECT_EQ(Call(GetCrontabList, {{"search", "nothing"}}).data["list"], core::Json::array());

  ExpectRefused(Call(RemoveCrontab), "task_id不能为空");
  ExpectRefused(Call(RemoveCrontab, {{"task_id", "999"}}), "指定定时任务不存在");
  Answer removed = Call(RemoveCrontab, {{"task_id", std::to_string(a)}});
  EXPECT_TRUE(removed.status);
  EXPECT_EQ(removed.msg, "删除定时任务成功");
  EXPECT_EQ(LogContents().back(), "删除定时任务: alpha");
  EXPECT_EQ(Call(GetCrontabList).data["list"].size(), 2u);
}

TEST_F(CrontabsTest, ExecutingATaskMakesARecordWithItsRowsEachTime) {
  int64_t web = host_.AddGroup("web");
  host_.AddServer({.ssh_id = 8, .group_id = web});
  // Servers 1 and 2 are named by id and server 8 comes through the web group, so each run queues
  // three rows in that order.
  int64_t task = createTask("nightly", script_, "1,2", std::to_string(web));
  for (int i = 0; i < 2; ++i) {
    Answer a = Call(ExecuteCrontab, {{"task_id", std::to_string(task)}});
    EXPECT_TRUE(a.status);
    EXPECT_EQ(a.msg, "执行定时任务成功");
  }
  auto records = BatchRows("script_record", "record_id");
  ASSERT_EQ(records.size(), 2u);
  for (const core::Row& r : records) {
    EXPECT_EQ(r.at("task_id"), core::Value(task));
    EXPECT_EQ(r.at("script_id"), core::Value(script_));
    EXPECT_EQ(r.at("ssh_id_list"), core::Value(std::string("1,2")));
    // Every record keeps the id list as it was sent and starts with status 1.
    EXPECT_EQ(r.at("status"), core::Value(int64_t{1}));
  }
  auto rows = BatchRows("exec_queue", "queue_id");
  ASSERT_EQ(rows.size(), 6u);
  std::vector<int64_t> servers;
  for (const core::Row& r : rows) servers.push_back(core::AsInt(r.at("ssh_id")));
  EXPECT_EQ(servers, (std::vector<int64_t>{1, 2, 8, 1, 2, 8}));
  EXPECT_EQ(LogContents().back(), "执行定时任务: nightly");

  Answer listed = Call(GetCrontabRecord, {{"task_id", std::to_string(task)}});
  EXPECT_EQ(listed.msg, "获取定时任务执行记录成功");
  ASSERT_EQ(listed.data["list"].size(), 2u);
  // Unlike the script record listing, task records carry no abstract label.
  EXPECT_FALSE(listed.data["list"][0].contains("abstract"));

  // Records outlive their task.
  EXPECT_TRUE(Call(RemoveCrontab, {{"task_id", std::to_string(task)}}).status);
  EXPECT_EQ(Call(GetCrontabRecord, {{"task_id", std::to_string(task)}}).data["list"].size(), 2u);
}

TEST_F(CrontabsTest, ExecutionEdgeCases) {
  ExpectRefused(Call(ExecuteCrontab), "task_id不能为空");
  // A non-numeric task_id is treated as a missing task, not as a parameter error.
  ExpectRefused(Call(ExecuteCrontab, {{"task_id", "abc"}}), "指定定时任务不存在");
  ExpectRefused(Call(ExecuteCrontab, {{"task_id", "42"}}), "指定定时任务不存在");

  // A missing script, no valid server, and status 1 ("stopped") as every new task has: it runs all the same.
  int64_t stopped = createTask("stopped", 999, "x,0");
  // Runs even though script 999 does not exist and neither x nor 0 is a valid server id, leaving
  // one record and no queue rows.
  EXPECT_TRUE(Call(ExecuteCrontab, {{"task_id", std::to_string(stopped)}}).status);
  EXPECT_EQ(BatchRows("script_record", "record_id").size(), 1u);
  EXPECT_TRUE(BatchRows("exec_queue", "queue_id").empty());

  Answer none = Call(GetCrontabRecord);
  EXPECT_TRUE(none.status);
  // Without task_id the listing still succeeds, with null as its list.
  EXPECT_EQ(none.data["list"], nullptr);
}

TEST_F(CrontabsTest, ExecutionFailuresNameTheirStep) {
  int64_t task = createTask("t", script_, "1,2");
  RunSql("batch",
         "CREATE TRIGGER refuse BEFORE INSERT ON exec_queue WHEN NEW.ssh_id = 2 "
         "BEGIN SELECT RAISE(ABORT, 'no room'); END");
  // The trigger fails the insert for server 2 after server 1's row is in. The message names the
  // queue step and carries SQLite's text.
  ExpectRefused(Call(ExecuteCrontab, {{"task_id", std::to_string(task)}}), "生成任务队列失败: no room");
  // The record stays, but all rows of that run are undone, server 1's included.
  EXPECT_EQ(BatchRows("script_record", "record_id").size(), 1u);
  EXPECT_TRUE(BatchRows("exec_queue", "queue_id").empty());

  RunSql("batch", "CREATE TRIGGER refuse_record BEFORE INSERT ON script_record BEGIN SELECT RAISE(ABORT, 'full'); END");
  // With the record insert refused, the message names the task step and no second record is added.
  ExpectRefused(Call(ExecuteCrontab, {{"task_id", std::to_string(task)}}), "执行定时任务失败: full");
  EXPECT_EQ(BatchRows("script_record", "record_id").size(), 1u);
}

}  // namespace
}  // namespace batch_api_test
