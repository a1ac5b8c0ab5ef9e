/*
 * Moves waiting exec_queue rows (status 0) into per-server in-memory queues, in queue_id order.
 * For each row the script content is loaded as the command, the row is marked running (status 1)
 * with a start time, and only then is the task enqueued under its SshId. A row whose script cannot
 * be read is marked failed (status 3) with the error.
 */
#include <fmt/format.h>

#include "batch/engine/row_read.h"
#include "batch/engine/ssh_queue.h"
#include "batch/engine/workers.h"
#include "core/clock.h"
#include "core/log.h"
#include "store/database.h"

namespace batch::engine {
namespace {

core::Result<std::string> scriptContent(store::Sqlite& db, int64_t scriptId) {
  auto row = db.Table("scripts").Field("content").Where("script_id = ?", scriptId).Find();
  // The shared handle is pointed back at exec_queue, because the lookup moved it to scripts and
  // the updates in takeRow rely on exec_queue.
  db.Table("exec_queue");
  if (!row) return core::Fail(row.error());
  return TextOf(*row, "content");
}

void takeRow(store::Sqlite& db, TaskQueue task) {
  auto content = scriptContent(db, task.ScriptId);
  if (!content) {
    core::Print(fmt::format("ExecQueue: {}", content.error().Text()));
    (void)db.Where("queue_id = ?", task.QueueId).Update({{"status", int64_t{3}}, {"result", "获取脚本失败:" + content.error().Text()}});
    return;
  }
  task.Command = std::move(*content);
  auto marked = db.Where("queue_id = ?", task.QueueId).Update({{"status", int64_t{1}}, {"start_time", core::Time()}});
  // A row that could not be marked stays waiting for a later pass; one that is
  // gone meanwhile has nothing left to run for.
  if (!marked || *marked == 0) return;
  SSHQueue().For(task.SshId)->Enqueue(std::move(task));
}

}  // namespace

void SetQueue() {
  auto db = store::M("exec_queue", "batch");
  if (!db) return;
  auto rows = db->Where("status = ?", 0).Order("queue_id", "ASC").Select();
  if (!rows) {
    core::Print(fmt::format("ExecQueue: {}", rows.error().Text()));
    return;
  }
  for (const core::Row& row : *rows) takeRow(*db, TaskFromRow(row));
}

}  // namespace batch::engine
