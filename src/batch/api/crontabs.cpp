/*
 * Request handlers for the script_task table (list, read, create, change, delete) and for the
 * paged script_record rows of one task. Each opens its table for the request through OpenTable and
 * answers with ReturnJson; an operation-log line follows each successful create, change or delete.
 * Creation and change share scheduleOf, so both store the same schedule columns, but they check
 * different parameters: creation needs either target list, a change needs both.
 */
#include "batch/api/crontabs.h"

#include <fmt/format.h>

#include <initializer_list>

#include "batch/api/form.h"
#include "batch/api/open_table.h"
#include "batch/api/paged_list.h"
#include "batch/api/row_fields.h"
#include "core/clock.h"
#include "http/respond.h"
#include "store/op_log.h"

namespace batch::api {
namespace {

// Stops at the first empty name; a missing parameter counts as empty.
bool anyEmpty(const http::Exchange& ex, std::initializer_list<std::string_view> names) {
  for (std::string_view name : names) {
    if (Text(ex, name).empty()) return true;
  }
  return false;
}

// The columns that creation and change both take from the request; the schedule
// is stored as received and never interpreted here.
core::Row scheduleOf(const http::Exchange& ex) {
  // Integer fields that are empty or not decimal are stored as 0, so a missing "day" becomes day
  // 0.
  return core::Row{
      {"script_id", Int(ex, "script_id")}, {"ssh_type_id_list", Text(ex, "ssh_type_id_list")},
      {"ssh_id_list", Text(ex, "ssh_id_list")}, {"task_type", Text(ex, "task_type")},
      {"cycle", Text(ex, "cycle")},         {"day", Int(ex, "day")},
      {"hour", Int(ex, "hour")},            {"minute", Int(ex, "minute")},
      {"second", Int(ex, "second")},        {"remark", Text(ex, "remark")},
  };
}

}  // namespace

void GetCrontabList(http::Exchange& ex) {
  constexpr const char* kFailed = "获取定时任务列表失败";
  Condition where;
  // The filter is added only for a non-empty search, with the text made into a like pattern by
  // Containing.
  if (std::string search = Text(ex, "search"); !search.empty()) where.Add("task_name like ?", Containing(search));
  auto db = OpenTable("script_task", "batch");
  if (!db) return http::ReturnJson(ex, false, kFailed, core::Json::array());
  auto paged = SelectPage(**db, where, "task_id", ReadPageParams(ex));
  if (!paged) return http::ReturnJson(ex, false, kFailed, core::Json::array());
  http::ReturnJson(ex, true, "获取定时任务列表成功", PagedJson(core::ToJson(paged->rows), paged->page));
}

void GetCrontabInfo(http::Exchange& ex) {
  if (Text(ex, "task_id").empty()) return http::ReturnJson(ex, false, "task_id不能为空");
  auto db = OpenTable("script_task", "batch");
  if (!db) return http::ReturnJson(ex, false, "指定定时任务不存在");
  auto task = (*db)->Where("task_id = ?", Int(ex, "task_id")).Find();
  if (!task) return http::ReturnJson(ex, false, "指定定时任务不存在");
  http::ReturnJson(ex, true, "获取定时任务信息成功", core::ToJson(*task));
}

void CreateCrontab(http::Exchange& ex) {
  // Creation is accepted with only one of the two target lists.
  bool noTargets = Text(ex, "ssh_type_id_list").empty() && Text(ex, "ssh_id_list").empty();
  if (anyEmpty(ex, {"task_name", "script_id", "task_type", "cycle"}) || noTargets) {
    return http::ReturnJson(ex, false, "参数错误");
  }
  std::string name = Text(ex, "task_name");
  core::Row task = scheduleOf(ex);
  task["task_name"] = name;
  // A new task starts with an empty result, last_exec_time 0, status 1 and the current time.
  task["task_result"] = std::string();
  task["last_exec_time"] = int64_t{0};
  task["status"] = int64_t{1};
  task["create_time"] = core::Time();
  auto db = OpenTable("script_task", "batch");
  if (!db) return http::ReturnJson(ex, false, "创建定时任务失败");
  auto id = (*db)->Insert(task);
  if (!id) return http::ReturnJson(ex, false, "创建定时任务失败");
  store::WriteLog(store::kBatchLogType, fmt::format("创建定时任务: {}", name));
  // The answer carries the new task_id.
  http::ReturnJson(ex, true, "创建定时任务成功", *id);
}

void ModifyCrontab(http::Exchange& ex) {
  // Unlike creation, a change needs both target lists non-empty, and task_name is not changed.
  if (anyEmpty(ex, {"task_id", "script_id", "ssh_type_id_list", "ssh_id_list", "task_type", "cycle"})) {
    return http::ReturnJson(ex, false, "参数错误");
  }
  int64_t id = Int(ex, "task_id");
  auto db = OpenTable("script_task", "batch");
  if (!db) return http::ReturnJson(ex, false, "指定定时任务不存在");
  // The lookup makes a missing id an error, and the stored name is the one written to the log.
  auto stored = (*db)->Where("task_id = ?", id).Find();
  if (!stored) return http::ReturnJson(ex, false, "指定定时任务不存在");
  core::Row changes = scheduleOf(ex);
  // Status comes from the request, so a missing status is stored as 0.
  changes["status"] = Int(ex, "status");
  (void)(*db)->Where("task_id = ?", id).Update(changes);
  store::WriteLog(store::kBatchLogType, fmt::format("修改定时任务: {}", TextOf(*stored, "task_name")));
  http::ReturnJson(ex, true, "修改定时任务成功");
}

void RemoveCrontab(http::Exchange& ex) {
  if (Text(ex, "task_id").empty()) return http::ReturnJson(ex, false, "task_id不能为空");
  int64_t id = Int(ex, "task_id");
  auto db = OpenTable("script_task", "batch");
  if (!db) return http::ReturnJson(ex, false, "指定定时任务不存在");
  auto stored = (*db)->Where("task_id = ?", id).Find();
  if (!stored) return http::ReturnJson(ex, false, "指定定时任务不存在");
  (void)(*db)->Where("task_id = ?", id).Delete();
  store::WriteLog(store::kBatchLogType, fmt::format("删除定时任务: {}", TextOf(*stored, "task_name")));
  http::ReturnJson(ex, true, "删除定时任务成功");
}

void GetCrontabRecord(http::Exchange& ex) {
  constexpr const char* kFailed = "获取定时任务执行记录失败";
  // Bound as text, as received: the integer column compares it numerically, so
  // an empty or non-numeric id matches nothing.
  Condition where;
  where.Add("task_id = ?", Text(ex, "task_id"));
  auto db = OpenTable("script_record", "batch");
  if (!db) return http::ReturnJson(ex, false, kFailed, core::Json::array());
  auto paged = SelectPage(**db, where, "record_id", ReadPageParams(ex));
  if (!paged) return http::ReturnJson(ex, false, kFailed, core::Json::array());
  http::ReturnJson(ex, true, "获取定时任务执行记录成功", PagedJson(RowsOrNull(paged->rows), paged->page));
}

}  // namespace batch::api
