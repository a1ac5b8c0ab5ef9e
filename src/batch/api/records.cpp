/*
 * Serves the execution-record and execution-queue list actions. Each one builds optional equality
 * filters from the request, pages its table newest first through SelectPage, and returns the page
 * as JSON. Records also get an "abstract" label for each row, computed after paging with the same
 * open handle.
 */
#include "batch/api/records.h"

#include <fmt/format.h>

#include "batch/api/form.h"
#include "batch/api/open_table.h"
#include "batch/api/paged_list.h"
#include "batch/api/row_fields.h"
#include "http/respond.h"

namespace batch::api {
namespace {

// A filter is off when empty or exactly "0"; "00" filters on 0.
void addFilter(Condition& where, const http::Exchange& ex, std::string_view name) {
  std::string text = Text(ex, name);
  // Text is tested before Int so that only the literal "0" turns the filter off, while any other
  // text is bound as the integer Int reads.
  if (text.empty() || text == "0") return;
  where.Add(fmt::format("{} = ?", name), Int(ex, name));
}

// "计划任务[name]" for a record of a task that still exists, else "手动执行".
std::string abstractOf(store::Sqlite& db, const core::Row& record) {
  int64_t taskId = IntOf(record, "task_id");
  // Ids of 0 or below skip the lookup. A task whose row is gone or unreadable also falls through
  // to the manual label.
  if (taskId > 0) {
    // Runs once for each record on the page, so a page of N rows costs N extra queries.
    auto name = db.Table("script_task").Where("task_id = ?", taskId).Value("task_name");
    if (name) return fmt::format("计划任务[{}]", core::AsText(*name));
  }
  return "手动执行";
}

}  // namespace

void GetScriptRecord(http::Exchange& ex) {
  constexpr const char* kFailed = "获取脚本执行记录失败";
  Condition where;
  addFilter(where, ex, "script_id");
  addFilter(where, ex, "task_id");
  auto db = OpenTable("script_record", "batch");
  // Unlike the queue action, the failures here also return the error text.
  if (!db) return http::ReturnJson(ex, false, kFailed, core::Json::array(), db.error().Text());
  auto paged = SelectPage(**db, where, "record_id", ReadPageParams(ex));
  if (!paged) return http::ReturnJson(ex, false, kFailed, core::Json::array(), paged.error().Text());
  // Labels are written into the fetched rows in place, before serialisation, so they cover only
  // the returned page.
  for (core::Row& record : paged->rows) record["abstract"] = abstractOf(**db, record);
  http::ReturnJson(ex, true, "获取脚本执行记录成功", PagedJson(RowsOrNull(paged->rows), paged->page));
}

void GetScriptExecQueue(http::Exchange& ex) {
  constexpr const char* kFailed = "获取脚本执行队列失败";
  Condition where;
  addFilter(where, ex, "script_id");
  addFilter(where, ex, "record_id");
  auto db = OpenTable("exec_queue", "batch");
  if (!db) return http::ReturnJson(ex, false, kFailed, core::Json::array());
  auto paged = SelectPage(**db, where, "queue_id", ReadPageParams(ex));
  if (!paged) return http::ReturnJson(ex, false, kFailed, core::Json::array());
  http::ReturnJson(ex, true, "获取脚本执行队列成功", PagedJson(RowsOrNull(paged->rows), paged->page));
}

}  // namespace batch::api
