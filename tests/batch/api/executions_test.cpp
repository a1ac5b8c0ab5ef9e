/*
 * Tests manual script execution and the resolution of its targets. SetUp adds the groups web and
 * empty, puts servers 3 and 7 in web (7 is a Windows host), leaves server 5 in no group, and
 * creates one script. ExecuteScript writes one record and then one waiting queue row per resolved
 * server. GetIdArr turns the id list and the group list into that server order.
 */
#include "batch/api/executions.h"

#include "batch/api/targets.h"
#include "batch_fixture.h"

namespace batch_api_test {
namespace {

using batch::api::ExecuteScript;
using batch::api::GetIdArr;

class ExecutionsTest : public BatchApiTest {
 protected:
  void SetUp() override {
    web_ = host_.AddGroup("web");
    empty_ = host_.AddGroup("empty");
    // Group id 0 keeps server 5 outside every group.
    for (int64_t id : {3, 5}) host_.AddServer({.ssh_id = id, .group_id = id == 3 ? web_ : 0});
    host_.AddServer({.ssh_id = 7, .group_id = web_, .os_type = "Windows"});
    script_ = createScript("deploy");
  }

  Answer execute(const std::string& sshIds, const std::string& groupIds = "") {
    return Call(ExecuteScript,
                {{"script_id", std::to_string(script_)}, {"ssh_id_list", sshIds}, {"ssh_type_id_list", groupIds}});
  }

  std::vector<int64_t> queuedServers() {
    std::vector<int64_t> out;
    for (const core::Row& r : BatchRows("exec_queue", "queue_id")) out.push_back(core::AsInt(r.at("ssh_id")));
    return out;
  }

  int64_t web_ = 0, empty_ = 0, script_ = 0;
};

TEST_F(ExecutionsTest, WritesARecordAndOneWaitingRowPerServerInOrder) {
  Answer a = execute("5,3");
  EXPECT_TRUE(a.status);
  EXPECT_EQ(a.msg, "执行脚本成功");
  EXPECT_EQ(a.data, nullptr);

  auto records = BatchRows("script_record", "record_id");
  ASSERT_EQ(records.size(), 1u);
  const core::Row& record = records[0];
  // Task id 0 marks a manual run. The counts and end time start at 0, and start_time equals
  // create_time.
  EXPECT_EQ(record.at("task_id"), core::Value(int64_t{0}));
  EXPECT_EQ(record.at("script_id"), core::Value(script_));
  EXPECT_EQ(record.at("ssh_id_list"), core::Value(std::string("5,3")));
  EXPECT_EQ(record.at("ssh_type_id_list"), core::Value(std::string()));
  EXPECT_EQ(record.at("status"), core::Value(int64_t{1}));
  EXPECT_EQ(record.at("total_count"), core::Value(int64_t{0}));
  EXPECT_EQ(record.at("end_time"), core::Value(int64_t{0}));
  EXPECT_GT(core::AsInt(record.at("start_time")), 0);
  EXPECT_EQ(record.at("start_time"), record.at("create_time"));

  auto rows = BatchRows("exec_queue", "queue_id");
  ASSERT_EQ(rows.size(), 2u);
  // Rows follow the order of the list as it was sent, 5 before 3, and are not sorted.
  EXPECT_EQ(queuedServers(), (std::vector<int64_t>{5, 3}));
  for (const core::Row& row : rows) {
    EXPECT_EQ(row.at("record_id"), record.at("record_id"));
    EXPECT_EQ(row.at("script_id"), core::Value(script_));
    EXPECT_EQ(row.at("status"), core::Value(int64_t{0}));
    EXPECT_EQ(row.at("result"), core::Value(std::string()));
    EXPECT_EQ(row.at("start_time"), core::Value(int64_t{0}));
    EXPECT_EQ(row.at("create_time"), rows[0].at("create_time"));
  }
  EXPECT_EQ(LogContents().back(), "执行脚本: deploy");
}

TEST_F(ExecutionsTest, ServersNamedTwiceRunTwiceAndGroupsAddTheirServers) {
  // Server 3 is named directly and again through web, followed by 7, so duplicates are not
  // removed.
  EXPECT_TRUE(execute("3", std::to_string(web_)).status);
  // Group members regardless of their operating system.
  EXPECT_EQ(queuedServers(), (std::vector<int64_t>{3, 3, 7}));
}

TEST_F(ExecutionsTest, NoValidServerStillMakesARecord) {
  // Non-numbers, empty entries, 0, negative ids, group 0 and a group without servers all resolve
  // to nothing.
  Answer a = execute("a,,0,-2", "0," + std::to_string(empty_));
  EXPECT_TRUE(a.status);
  EXPECT_EQ(BatchRows("script_record", "record_id").size(), 1u);
  EXPECT_TRUE(queuedServers().empty());
}

TEST_F(ExecutionsTest, Refusals) {
  ExpectRefused(Call(ExecuteScript, {{"ssh_id_list", "3"}}), "script_id不能为空");
  // A non-numeric script_id is a parameter error, but one too large for int64 reads as a missing
  // script.
  ExpectRefused(Call(ExecuteScript, {{"script_id", "abc"}}), "参数错误");
  ExpectRefused(Call(ExecuteScript, {{"script_id", "99999999999999999999999"}}), "指定脚本不存在");
  ExpectRefused(Call(ExecuteScript, {{"script_id", "999"}, {"ssh_id_list", "3"}}), "指定脚本不存在");
  EXPECT_TRUE(BatchRows("script_record", "record_id").empty());
  EXPECT_TRUE(queuedServers().empty());
}

TEST_F(ExecutionsTest, AFailingQueueRowUndoesAllRowsAndKeepsTheRecord) {
  RunSql("batch",
         "CREATE TRIGGER refuse_five BEFORE INSERT ON exec_queue WHEN NEW.ssh_id = 5 "
         "BEGIN SELECT RAISE(ABORT, 'server 5 refused'); END");
  // Server 3's row goes in first and then server 5's is refused. Both rows are undone, the record
  // stays, and SQLite's text comes back as data.
  Answer a = execute("3,5");
  ExpectRefused(a, "执行脚本失败", "server 5 refused");
  EXPECT_EQ(BatchRows("script_record", "record_id").size(), 1u);
  EXPECT_TRUE(queuedServers().empty());
  EXPECT_TRUE(LogContents().size() == 1u);  // only the creation of the script
}

TEST_F(ExecutionsTest, AFailingRecordWritesNothing) {
  // With the table renamed, the record insert fails and the queue is never written.
  RunSql("batch", "ALTER TABLE script_record RENAME TO moved_away");
  ExpectRefused(execute("3,5"), "执行脚本失败", "no such table: script_record");
  EXPECT_TRUE(queuedServers().empty());
}

TEST_F(ExecutionsTest, GetIdArrResolution) {
  std::string web = std::to_string(web_);
  // A sign and a leading space are accepted, but 05 is not; letters, empty entries, 0, negatives,
  // trailing text and overflow are dropped. Ids come before group members, each group is expanded
  // every time it is named, and groups 0, abc and 999 add nothing.
  const struct {
    std::string ids, groups;
    std::vector<int64_t> expected;
  } cases[] = {
      {"3,5", "", {3, 5}},
      {"+3, 5,5,05", "", {3, 5, 5}},
      {"a,,0,-2,3x,99999999999999999999", "", {}},
      {"", web, {3, 7}},
      {"3", web + ",0,abc,999," + web, {3, 3, 7, 3, 7}},
      {"", std::to_string(empty_), {}},
  };
  for (const auto& c : cases) EXPECT_EQ(GetIdArr(c.ids, c.groups), c.expected) << c.ids << " / " << c.groups;
}

TEST_F(ExecutionsTest, GroupsOfAMissingHostDatabaseAddNothing) {
  ASSERT_EQ(std::remove(host_.dataDb().c_str()), 0);
  testing::internal::CaptureStdout();
  // Without the host's data.db the groups resolve to nothing, but the plain id 4 still counts.
  EXPECT_EQ(GetIdArr("4", "1,2"), std::vector<int64_t>{4});
  // One missing-file line, not one per group.
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "数据库文件不存在:  " + host_.dataDb() + "\n");
}

}  // namespace
}  // namespace batch_api_test
