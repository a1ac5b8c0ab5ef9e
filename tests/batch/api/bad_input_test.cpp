/*
 * Drives the batch actions against a deleted or unreadable batch database, a missing logs database
 * and a broken host configuration, then against odd input values. Both database tests replay one
 * shared table of actions. Each entry carries parameters that pass validation, so any refusal
 * comes from the database rather than the input, and each action must answer with its listed
 * message and with [] or null data. The remaining tests check that texts are stored byte for byte
 * even when not valid UTF-8, and how oversized, signed or malformed numbers are read.
 */
#include <cstdio>

#include "batch/api/crontab_execution.h"
#include "batch/api/crontabs.h"
#include "batch/api/executions.h"
#include "batch/api/records.h"
#include "batch/api/script_types.h"
#include "batch/api/scripts.h"
#include "batch/api/servers.h"
#include "batch_fixture.h"
#include "core/files.h"

namespace batch_api_test {
namespace {

using namespace batch::api;

// One row per action. The name only labels failures through SCOPED_TRACE, and msg is what the
// action must answer when batch.db cannot be used.
struct Refusal {
  const char* action;
  http::Handler handler;
  Params params;
  const char* msg;
  bool emptyArray;  // data [] instead of null
};

// Every action called with usable parameters, and its answer when the database fails under it.
const std::vector<Refusal>& refusals() {
  // Built once on first call and shared by both database tests. Actions that are given an id
  // expect their not-found message here rather than a failure message, so a broken database reads
  // to them like a missing row.
  static const std::vector<Refusal> list{
      {"get_script_type_list", GetScriptTypeList, {}, "获取脚本分类失败", true},
      {"create_script_type", CreateScriptType, {{"type_name", "x"}}, "创建分类失败", false},
      {"modify_script_type", ModifyScriptType, {{"type_id", "1"}, {"type_name", "x"}}, "指定分类不存在", false},
      {"remove_script_type", RemoveScriptType, {{"type_id", "1"}}, "指定分类不存在", false},
      {"get_script_list", GetScriptList, {}, "获取脚本列表失败", true},
      {"get_script_info", GetScriptInfo, {{"script_id", "1"}}, "指定脚本不存在", false},
      {"create_script", CreateScript,
       {{"script_name", "n"}, {"type_id", "1"}, {"content", "c"}, {"script_type", "shell"}}, "创建脚本失败", false},
      {"modify_script", ModifyScript, {{"script_id", "1"}, {"type_id", "1"}, {"content", "c"}}, "指定脚本不存在", false},
      {"remove_script", RemoveScript, {{"script_id", "1"}}, "指定脚本不存在", false},
      {"execute_script", ExecuteScript, {{"script_id", "1"}, {"ssh_id_list", "1"}}, "指定脚本不存在", false},
      {"get_script_record", GetScriptRecord, {}, "获取脚本执行记录失败", true},
      {"get_script_exec_queue", GetScriptExecQueue, {}, "获取脚本执行队列失败", true},
      {"get_crontab_list", GetCrontabList, {}, "获取定时任务列表失败", true},
      {"get_crontab_info", GetCrontabInfo, {{"task_id", "1"}}, "指定定时任务不存在", false},
      {"create_crontab", CreateCrontab,
       {{"task_name", "t"}, {"script_id", "1"}, {"task_type", "once"}, {"cycle", "DAY"}, {"ssh_id_list", "1"}},
       "创建定时任务失败", false},
      {"modify_crontab", ModifyCrontab,
       {{"task_id", "1"}, {"script_id", "1"}, {"ssh_type_id_list", "1"}, {"ssh_id_list", "1"}, {"task_type", "once"},
        {"cycle", "DAY"}},
       "指定定时任务不存在", false},
      {"remove_crontab", RemoveCrontab, {{"task_id", "1"}}, "指定定时任务不存在", false},
      {"get_crontab_record", GetCrontabRecord, {{"task_id", "1"}}, "获取定时任务执行记录失败", true},
      {"execute_crontab", ExecuteCrontab, {{"task_id", "1"}}, "指定定时任务不存在", false},
  };
  return list;
}

using BadInputTest = BatchApiTest;

TEST_F(BadInputTest, MissingBatchDbRefusesEveryActionAndCreatesNothing) {
  // std::remove returns 0 only if the file existed, so this also confirms that the fixture created
  // batch.db.
  ASSERT_EQ(std::remove(folder_.data("batch.db").c_str()), 0);
  // The missing-file messages the actions print are captured and then dropped, which keeps them
  // out of the test output.
  testing::internal::CaptureStdout();
  for (const Refusal& r : refusals()) {
    SCOPED_TRACE(r.action);
    Answer a = Call(r.handler, r.params);
    ExpectRefused(a, r.msg, r.emptyArray ? core::Json::array() : core::Json(nullptr));
  }
  testing::internal::GetCapturedStdout();
  // No action may create the database file as a side effect of trying to open it.
  EXPECT_FALSE(core::FileExists(folder_.data("batch.db")));
  EXPECT_TRUE(LogContents().empty());
}

TEST_F(BadInputTest, CorruptBatchDbRefusesEveryActionAndIsLeftAsItWas) {
  // 8192 copies of one byte form no SQLite header, so opening the file fails with SQLite's own
  // error text.
  const std::string garbage(8192, '\x5a');
  ASSERT_TRUE(core::WriteFile(folder_.data("batch.db"), garbage).has_value());
  for (const Refusal& r : refusals()) {
    SCOPED_TRACE(r.action);
    ExpectRefused(Call(r.handler, r.params), r.msg, r.emptyArray ? core::Json::array() : core::Json(nullptr));
  }
  // The record listing passes the database's error text through in error_msg.
  EXPECT_EQ(Call(GetScriptRecord).error_msg, "file is not a database");
  // The garbage must be left untouched; no action rebuilds or overwrites the file.
  EXPECT_EQ(core::ReadFile(folder_.data("batch.db")), garbage);
  EXPECT_TRUE(LogContents().empty());
}

TEST_F(BadInputTest, MissingLogsDbOnlyLosesTheLog) {
  ASSERT_EQ(std::remove(folder_.data("logs.db").c_str()), 0);
  testing::internal::CaptureStdout();
  // Without logs.db the script is still created. Only the log line is lost, and the missing-file
  // message goes to stdout.
  EXPECT_TRUE(Call(CreateScript, {{"script_name", "n"}, {"type_id", "1"}, {"content", "c"}, {"script_type", "shell"}})
                  .status);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("数据库文件不存在: "), std::string::npos);
}

TEST_F(BadInputTest, TheHostConfigurationIsNotNeededByTheActions) {
  // config.json is made unparsable and later removed; server listing and execution must still
  // succeed in both cases.
  host_.WriteConfig("{ not json");
  host_.AddServer({.ssh_id = 1});
  EXPECT_TRUE(Call(GetServerList).status);
  int64_t script = createScript("s");
  EXPECT_TRUE(Call(ExecuteScript, {{"script_id", std::to_string(script)}, {"ssh_id_list", "1"}}).status);
  ASSERT_EQ(std::remove((folder_.path() + "/data/config.json").c_str()), 0);
  EXPECT_TRUE(Call(GetServerList).status);
}

TEST_F(BadInputTest, LongTextsAndInvalidUtf8AreStoredByteForByte) {
  const std::string longContent(1 << 20, 'x');
  // Holds two invalid bytes, a lead byte with no continuation, and then an embedded NUL. The sized
  // constructors keep the NUL, where a plain literal would end at it.
  const std::string oddName = std::string("bad \xff\xfe name \xc3", 13) + std::string(1, '\0') + "end";
  int64_t id = createScript(oddName, 1, longContent);
  ASSERT_GT(id, 0);
  auto stored = BatchRows("scripts", "script_id").at(0);
  EXPECT_EQ(stored.at("script_name"), core::Value(oddName));
  EXPECT_EQ(stored.at("content"), core::Value(longContent));

  Answer info = Call(GetScriptInfo, {{"script_id", std::to_string(id)}});
  EXPECT_TRUE(info.status);
  EXPECT_EQ(info.data["content"].get<std::string>().size(), longContent.size());
  // Invalid bytes reach the client as U+FFFD, and the answer stays valid JSON.
  EXPECT_EQ(info.data["script_name"], "bad \xef\xbf\xbd\xef\xbf\xbd name \xef\xbf\xbd" + std::string(1, '\0') + "end");
  // A search term that is a lone invalid byte must still produce a well-formed answer.
  EXPECT_TRUE(Call(GetScriptList, {{"search", std::string("\xff", 1)}}).status);
  // The log line keeps the raw name, not the replaced form that is sent to the client.
  EXPECT_EQ(LogContents().back(), "创建脚本: " + oddName);
}

TEST_F(BadInputTest, HugeAndOddNumbers) {
  const std::string huge = "99999999999999999999999";
  // The id has 23 digits and overflows int64, yet it is refused as not found rather than as a
  // parameter error; the negative form on the next line behaves the same.
  ExpectRefused(Call(ModifyScriptType, {{"type_id", huge}, {"type_name", "x"}}), "指定分类不存在");
  ExpectRefused(Call(GetScriptInfo, {{"script_id", "-" + huge}}), "指定脚本不存在");
  // A single id with a leading space is a parameter error.
  ExpectRefused(Call(RemoveScript, {{"script_id", " 1"}}), "参数错误");
  createScript("one");
  // Overflowing, negatively overflowing, exponent and hex paging values still list the one script.
  for (const Params& paging : {Params{{"p", huge}, {"rows", huge}}, Params{{"p", "-" + huge}, {"rows", "-" + huge}},
                               Params{{"p", "1e3"}, {"rows", "0x10"}}}) {
    Answer a = Call(GetScriptList, paging);
    EXPECT_TRUE(a.status) << a.body;
    EXPECT_EQ(a.data["list"].size(), 1u) << a.body;
  }
  Answer a = Call(CreateScript, {{"script_name", "n"}, {"type_id", huge}, {"content", "c"}, {"script_type", "shell"}});
  EXPECT_TRUE(a.status);
  // An overflowing type_id is accepted and stored clamped to INT64_MAX.
  EXPECT_EQ(BatchRows("scripts", "script_id").back().at("type_id"), core::Value(INT64_MAX));
}

}  // namespace
}  // namespace batch_api_test
