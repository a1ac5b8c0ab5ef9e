#include "batch/engine/record_sync.h"

#include <algorithm>

#include <fmt/format.h>

#include "batch/engine/row_read.h"
#include "core/log.h"
#include "store/database.h"

namespace batch::engine {
namespace {

struct Counts {
  int64_t executing = 0;
  int64_t success = 0;
  int64_t fail = 0;
  int64_t total = 0;
  int64_t lastEnd = 0;

  bool finished() const { return total == success + fail; }
};

// A status that is none of 1, 2, 3 (0, or something the service never writes)
// counts the row as waiting.
Counts countRows(const core::Rows& rows) {
  Counts c;
  for (const core::Row& row : rows) {
    ++c.total;
    switch (IntOf(row, "status")) {
      case 1: ++c.executing; break;
      case 2: ++c.success; break;
      case 3: ++c.fail; break;
      default: break;
    }
    c.lastEnd = std::max(c.lastEnd, IntOf(row, "end_time"));
  }
  return c;
}

void stampTask(store::Sqlite& db, int64_t taskId, int64_t lastEnd) {
  auto stamped = db.Table("script_task").Where("task_id = ?", taskId).SetValue("last_exec_time", lastEnd);
  if (!stamped) core::Print(fmt::format("SyncToRecord-set-script_task: {}", stamped.error().Text()));
}

void syncRecord(store::Sqlite& db, const core::Row& record) {
  int64_t recordId = IntOf(record, "record_id");
  int64_t taskId = IntOf(record, "task_id");
  auto rows = db.Table("exec_queue").Where("record_id = ?", recordId).Select();
  if (!rows) {
    core::Print(fmt::format("SyncToRecord-queueList: {}", rows.error().Text()));
    return;
  }
  Counts c = countRows(*rows);
  core::Row update{{"executing_count", c.executing}, {"success_count", c.success}, {"fail_count", c.fail}, {"total_count", c.total}};
  if (c.finished()) {
    update["status"] = int64_t{2};
    update["end_time"] = c.lastEnd;
    if (taskId > 0) stampTask(db, taskId, c.lastEnd);
  } else {
    update["status"] = int64_t{1};
  }
  auto updated = db.Table("script_record").Where("record_id = ?", recordId).Update(update);
  if (!updated) core::Print(fmt::format("SyncToRecord-set-script_record: {}", updated.error().Text()));
}

}  // namespace

void SyncToRecord() {
  auto db = store::M("script_record", "batch");
  if (!db) return;
  auto records = db->Field("task_id", "record_id", "end_time").Where("status = ?", 1).Select();
  if (!records) {
    core::Print(fmt::format("SyncToRecord-recordList: {}", records.error().Text()));
    return;
  }
  for (const core::Row& record : *records) syncRecord(*db, record);
}

}  // namespace batch::engine
