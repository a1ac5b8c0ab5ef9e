// The three passes called one by one, without their timers.

#include <sqlite3.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "batch/engine/record_sync.h"
#include "batch/engine/ssh_queue.h"
#include "batch/engine/workers.h"
#include "batch_rows.h"
#include "engine_test_env.h"
#include "support/host_fixture.h"

namespace batch::engine {
namespace {

using engine_test::IntAt;
using engine_test::TextAt;
using testing::HasSubstr;
using testing_support::Enciphered;
using testing_support::HostServer;
using testing_support::SharedSshd;
using testing_support::SshdPeer;

// Each test uses server ids of its own, since SSHQueue lives for the process.
class PassesTest : public testing::Test {
 protected:
  int64_t addServer(int64_t sshId) {
    HostServer s;
    s.ssh_id = sshId;
    s.port = SharedSshd().port();
    s.username = Enciphered(SshdPeer::User());
    s.password = Enciphered(SshdPeer::Password());
    return host_.AddServer(s);
  }

  // Runs `pass` and gives what it printed.
  template <class F>
  std::string printedBy(F pass) {
    testing::internal::CaptureStdout();
    pass();
    return testing::internal::GetCapturedStdout();
  }

  engine_test::UserFolder folder_;
  testing_support::HostFixture host_{folder_.path()};
  engine_test::BatchRows rows_;
};

TEST_F(PassesTest, FillingMarksWaitingRowsRunningAndQueuesThemInOrder) {
  int64_t script = rows_.AddScript("echo ok");
  int64_t record = rows_.AddRecord();
  int64_t first = rows_.AddQueueRow(record, script, 101);
  int64_t second = rows_.AddQueueRow(record, script, 101);
  int64_t other = rows_.AddQueueRow(record, script, 102);
  int64_t done = rows_.AddQueueRow(record, script, 101, 2);
  int64_t before = core::Time();
  EXPECT_EQ(printedBy(SetQueue), "");
  for (int64_t id : {first, second, other}) {
    core::Row row = rows_.QueueRow(id);
    EXPECT_EQ(IntAt(row, "status"), 1);
    EXPECT_GE(IntAt(row, "start_time"), before);
    EXPECT_EQ(IntAt(row, "end_time"), 0);
  }
  EXPECT_EQ(IntAt(rows_.QueueRow(done), "status"), 2);
  auto queue = SSHQueue().For(101);
  auto a = queue->Dequeue();
  auto b = queue->Dequeue();
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->QueueId, first);
  EXPECT_EQ(b->QueueId, second);
  EXPECT_EQ(a->Command, "echo ok");
  EXPECT_FALSE(queue->Dequeue());
  EXPECT_EQ(SSHQueue().For(102)->Dequeue()->QueueId, other);
  // A second pass finds nothing waiting.
  SetQueue();
  EXPECT_FALSE(queue->Dequeue());
}

TEST_F(PassesTest, RowOfADeletedScriptFailsWithoutAConnection) {
  int64_t script = rows_.AddScript("echo never");
  rows_.RemoveScript(script);
  int64_t row = rows_.AddQueueRow(rows_.AddRecord(), script, 103);
  EXPECT_EQ(printedBy(SetQueue), "ExecQueue: not found\n");
  core::Row stored = rows_.QueueRow(row);
  EXPECT_EQ(IntAt(stored, "status"), 3);
  EXPECT_EQ(TextAt(stored, "result"), "获取脚本失败:not found");
  EXPECT_EQ(IntAt(stored, "end_time"), 0);
  EXPECT_FALSE(SSHQueue().For(103)->Dequeue());
}

TEST_F(PassesTest, MissingBatchDatabaseEndsThePassesQuietly) {
  ::unlink((folder_.path() + "/data/batch.db").c_str());
  EXPECT_EQ(printedBy(SetQueue), "数据库文件不存在:  " + folder_.path() + "/data/batch.db\n");
  EXPECT_EQ(printedBy(SyncToRecord), "数据库文件不存在:  " + folder_.path() + "/data/batch.db\n");
}

TEST_F(PassesTest, ExecutionWritesOutcomesInQueueOrderOnFreshConnections) {
  REQUIRE_PEERS();
  addServer(104);
  std::string counter = "/tmp/engine-order-" + std::to_string(::getpid());
  testing_support::RunShell("rm -f " + counter);
  int64_t counting = rows_.AddScript("echo run >> " + counter + "; wc -l < " + counter);
  int64_t failing = rows_.AddScript("printf x; exit 1");
  int64_t record = rows_.AddRecord();
  int64_t first = rows_.AddQueueRow(record, counting, 104);
  int64_t second = rows_.AddQueueRow(record, counting, 104);
  int64_t failed = rows_.AddQueueRow(record, failing, 104);
  int64_t unknown = rows_.AddQueueRow(record, counting, 105);
  SetQueue();
  int64_t before = core::Time();
  std::string printed = printedBy(StartExecQueue);
  EXPECT_EQ(TextAt(rows_.QueueRow(first), "result"), "1\n");
  EXPECT_EQ(TextAt(rows_.QueueRow(second), "result"), "2\n");
  for (int64_t id : {first, second}) {
    EXPECT_EQ(IntAt(rows_.QueueRow(id), "status"), 2);
    EXPECT_GE(IntAt(rows_.QueueRow(id), "end_time"), before);
  }
  core::Row fail = rows_.QueueRow(failed);
  EXPECT_EQ(IntAt(fail, "status"), 3);
  EXPECT_EQ(TextAt(fail, "result"), "x,error: Process exited with status 1");
  EXPECT_EQ(IntAt(fail, "end_time"), 0);
  core::Row lost = rows_.QueueRow(unknown);
  EXPECT_EQ(IntAt(lost, "status"), 3);
  EXPECT_EQ(TextAt(lost, "result"), "SSH连接失败");
  EXPECT_EQ(IntAt(lost, "end_time"), 0);
  EXPECT_EQ(printed, "GetSSHConnection: not found\n");
  EXPECT_TRUE(printed.find(SshdPeer::Password()) == std::string::npos) << "a credential was printed";
  testing_support::RunShell("rm -f " + counter);
}

TEST_F(PassesTest, AnOutcomeThatCannotBeWrittenIsTriedAgainThenReported) {
  REQUIRE_PEERS();
  addServer(106);
  int64_t record = rows_.AddRecord();
  int64_t row = rows_.AddQueueRow(record, rows_.AddScript("echo fine"), 106);
  SetQueue();
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open((folder_.path() + "/data/batch.db").c_str(), &raw), SQLITE_OK);
  std::unique_ptr<sqlite3, decltype(&sqlite3_close)> db(raw, &sqlite3_close);
  ASSERT_EQ(sqlite3_exec(raw,
                         "CREATE TRIGGER refuse BEFORE UPDATE ON exec_queue WHEN NEW.status = 2 "
                         "BEGIN SELECT RAISE(ABORT, 'refused by test'); END;",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  EXPECT_EQ(printedBy(StartExecQueue), "ExecQueue: refused by test\n");
  EXPECT_EQ(IntAt(rows_.QueueRow(row), "status"), 1);
}

struct SyncCase {
  const char* name;
  std::vector<std::pair<int64_t, int64_t>> rows;  // status, end time
  int64_t executing, success, fail, total, status, endTime;
};

class SyncTest : public PassesTest, public testing::WithParamInterface<SyncCase> {};

TEST_P(SyncTest, CountsRowsAndClosesFinishedRecords) {
  const SyncCase& c = GetParam();
  int64_t script = rows_.AddScript("true");
  int64_t record = rows_.AddRecord();
  for (auto [status, end] : c.rows) rows_.AddQueueRow(record, script, 1, status, end);
  EXPECT_EQ(printedBy(SyncToRecord), "");
  core::Row r = rows_.Record(record);
  EXPECT_EQ(IntAt(r, "executing_count"), c.executing);
  EXPECT_EQ(IntAt(r, "success_count"), c.success);
  EXPECT_EQ(IntAt(r, "fail_count"), c.fail);
  EXPECT_EQ(IntAt(r, "total_count"), c.total);
  EXPECT_EQ(IntAt(r, "status"), c.status);
  EXPECT_EQ(IntAt(r, "end_time"), c.endTime);
}

INSTANTIATE_TEST_SUITE_P(
    Records, SyncTest,
    testing::Values(SyncCase{"MixedFinished", {{2, 1700000100}, {3, 0}}, 0, 1, 1, 2, 2, 1700000100},
                    SyncCase{"LatestEndWins", {{2, 1700000300}, {2, 1700000200}}, 0, 2, 0, 2, 2, 1700000300},
                    SyncCase{"AllFailed", {{3, 0}, {3, 0}}, 0, 0, 2, 2, 2, 0},
                    SyncCase{"NoRows", {}, 0, 0, 0, 0, 2, 0},
                    SyncCase{"StillRunning", {{0, 0}, {1, 0}, {2, 1700000100}}, 1, 1, 0, 3, 1, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PassesTest, FinishedScheduledRecordStampsItsTaskOnly) {
  int64_t script = rows_.AddScript("true");
  int64_t task = rows_.AddTask();
  int64_t otherTask = rows_.AddTask();
  int64_t scheduled = rows_.AddRecord(task);
  rows_.AddQueueRow(scheduled, script, 1, 2, 1700000500);
  int64_t manual = rows_.AddRecord(0);
  rows_.AddQueueRow(manual, script, 1, 2, 1700000900);
  SyncToRecord();
  EXPECT_EQ(IntAt(rows_.Task(task), "last_exec_time"), 1700000500);
  EXPECT_EQ(IntAt(rows_.Task(otherTask), "last_exec_time"), 0);
  EXPECT_EQ(IntAt(rows_.Record(manual), "status"), 2);
}

TEST_F(PassesTest, ClosedRecordsAreNotLookedAtAgain) {
  int64_t record = rows_.AddRecord(0, 2);
  rows_.AddQueueRow(record, rows_.AddScript("true"), 1, 1);
  SyncToRecord();
  EXPECT_EQ(IntAt(rows_.Record(record), "total_count"), 0);
}

}  // namespace
}  // namespace batch::engine
