/*
 * Runs a stored scheduled task at once: its script_task row supplies the script and the server and
 * group lists, the lists are resolved into target servers, and a script_record tied to the task is
 * built with status 1 and the current time as start and creation time. WriteExecution then stores
 * the record and one queue row per target. ExecuteCrontab is the request handler that checks
 * task_id and turns the Status into a JSON answer.
 */
#include "batch/api/crontab_execution.h"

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

// A missing table and a missing task give the same message; a queue failure is reported after the
// record has already been written.
core::Status ExecuteCrontabTo(int64_t taskId) {
  auto db = OpenTable("script_task", "batch");
  if (!db) return core::Fail("指定定时任务不存在");
  auto task = (*db)->Where("task_id = ?", taskId).Find();
  if (!task) return core::Fail("指定定时任务不存在");

  std::vector<int64_t> targets = GetIdArr(TextOf(*task, "ssh_id_list"), TextOf(*task, "ssh_type_id_list"));
  int64_t now = core::Time();
  core::Value scriptId = ValueOf(*task, "script_id");
  core::Row record{{"task_id", taskId},
                   {"script_id", scriptId},
                   {"ssh_type_id_list", ValueOf(*task, "ssh_type_id_list")},
                   {"ssh_id_list", ValueOf(*task, "ssh_id_list")},
                   {"status", int64_t{1}},
                   {"start_time", now},
                   {"create_time", now}};
  ExecutionWritten written = WriteExecution(**db, record, scriptId, targets);
  if (!written.record) return core::Fail(fmt::format("执行定时任务失败: {}", written.record.error().Text()));
  if (!written.queue) return core::Fail(fmt::format("生成任务队列失败: {}", written.queue.error().Text()));

  // The log line is written only when both the record and the queue were written.
  store::WriteLog(store::kBatchLogType, fmt::format("执行定时任务: {}", TextOf(*task, "task_name")));
  return core::Ok();
}

void ExecuteCrontab(http::Exchange& ex) {
  if (Text(ex, "task_id").empty()) return http::ReturnJson(ex, false, "task_id不能为空");
  // A non-numeric task_id reads as 0 and is looked up as task 0.
  if (auto ran = ExecuteCrontabTo(Int(ex, "task_id")); !ran) return http::ReturnJson(ex, false, ran.error().Text());
  http::ReturnJson(ex, true, "执行定时任务成功");
}

}  // namespace batch::api
