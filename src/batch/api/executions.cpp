/*
 * Handles a direct execution request: checks the script id, confirms the script exists, resolves
 * the target servers from the server and group lists, and writes a script_record (status 1, no
 * task) with its queue rows through WriteExecution. The handle opened on "scripts" is reused for
 * that write. Both write failures give the same message with the error text as data.
 */
#include "batch/api/executions.h"

#include <fmt/format.h>

#include "batch/api/execution_writer.h"
#include "batch/api/form.h"
#include "batch/api/open_table.h"
#include "batch/api/row_fields.h"
#include "batch/api/targets.h"
#include "core/clock.h"
#include "http/respond.h"
#include "store/op_log.h"

namespace batch::api {

void ExecuteScript(http::Exchange& ex) {
  constexpr const char* kFailed = "执行脚本失败";
  if (Text(ex, "script_id").empty()) return http::ReturnJson(ex, false, "script_id不能为空");
  int64_t scriptId = Int(ex, "script_id");
  // A script_id that is not a signed decimal reads as 0 and is refused here.
  if (scriptId == 0) return http::ReturnJson(ex, false, "参数错误");
  auto db = OpenTable("scripts", "batch");
  if (!db) return http::ReturnJson(ex, false, "指定脚本不存在");
  auto script = (*db)->Where("script_id = ?", scriptId).Find();
  if (!script) return http::ReturnJson(ex, false, "指定脚本不存在");

  std::string sshIdList = Text(ex, "ssh_id_list");
  std::string groupIdList = Text(ex, "ssh_type_id_list");
  // Resolved before the write: the write holds the database lock throughout.
  std::vector<int64_t> targets = GetIdArr(sshIdList, groupIdList);
  int64_t now = core::Time();
  core::Row record{{"script_id", scriptId},     {"ssh_type_id_list", groupIdList}, {"ssh_id_list", sshIdList},
                   {"status", int64_t{1}},      {"start_time", now},              {"create_time", now}};
  ExecutionWritten written = WriteExecution(**db, record, scriptId, targets);
  if (!written.record) return http::ReturnJson(ex, false, kFailed, written.record.error().Text());
  if (!written.queue) return http::ReturnJson(ex, false, kFailed, written.queue.error().Text());

  // The log line names the script from its stored row.
  store::WriteLog(store::kBatchLogType, fmt::format("执行脚本: {}", TextOf(*script, "script_name")));
  http::ReturnJson(ex, true, "执行脚本成功");
}

}  // namespace batch::api
