/*
 * Builds an in-memory task from one queue row, reading each column by name; Command stays empty
 * here and is set later by the filling pass from the script.
 */
#include "batch/engine/task_queue.h"

#include "batch/engine/row_read.h"

namespace batch::engine {

TaskQueue TaskFromRow(const core::Row& row) {
  TaskQueue task;
  task.QueueId = IntOf(row, "queue_id");
  task.RecordId = IntOf(row, "record_id");
  task.ScriptId = IntOf(row, "script_id");
  task.SshId = IntOf(row, "ssh_id");
  task.Status = IntOf(row, "status");
  task.Result = TextOf(row, "result");
  task.StartTime = IntOf(row, "start_time");
  task.EndTime = IntOf(row, "end_time");
  task.CreateTime = IntOf(row, "create_time");
  return task;
}

}  // namespace batch::engine
