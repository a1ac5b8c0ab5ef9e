#pragma once
// The service's batch.db for engine tests: made by the schema upkeep, filled
// and read back with the storage layer's builder.

#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "core/clock.h"
#include "core/value.h"
#include "store/database.h"
#include "store/schema.h"

namespace engine_test {

class BatchRows {
 public:
  // Creates batch.db (and logs.db) under the current USER_PATH.
  BatchRows() {
    testing::internal::CaptureStdout();
    store::CheckDb();
    testing::internal::GetCapturedStdout();
  }

  int64_t AddScript(const std::string& content) { return insert("scripts", {{"script_name", "s"}, {"content", content}}); }
  int64_t AddTask() { return insert("script_task", {{"task_name", "t"}}); }
  int64_t AddRecord(int64_t taskId = 0, int64_t status = 1) {
    return insert("script_record", {{"task_id", taskId}, {"status", status}, {"start_time", core::Time()}});
  }
  int64_t AddQueueRow(int64_t recordId, int64_t scriptId, int64_t sshId, int64_t status = 0, int64_t endTime = 0) {
    return insert("exec_queue", {{"record_id", recordId}, {"script_id", scriptId}, {"ssh_id", sshId},
                                 {"status", status}, {"end_time", endTime}, {"create_time", core::Time()}});
  }
  void RemoveScript(int64_t scriptId) {
    auto db = store::M("scripts", "batch");
    (void)db->Where("script_id = ?", scriptId).Delete();
  }

  core::Row QueueRow(int64_t queueId) { return find("exec_queue", "queue_id", queueId); }
  core::Row Record(int64_t recordId) { return find("script_record", "record_id", recordId); }
  core::Row Task(int64_t taskId) { return find("script_task", "task_id", taskId); }

 private:
  int64_t insert(const char* table, const core::Row& values) {
    auto db = store::M(table, "batch");
    if (!db) return 0;
    auto id = db->Insert(values);
    return id ? *id : 0;
  }
  core::Row find(const char* table, const char* key, int64_t id) {
    auto db = store::M(table, "batch");
    if (!db) return {};
    auto row = db->Where(std::string(key) + " = ?", id).Find();
    return row ? *row : core::Row{};
  }
};

inline int64_t IntAt(const core::Row& row, const char* name) {
  auto it = row.find(name);
  return it == row.end() ? -1 : core::AsInt(it->second);
}
inline std::string TextAt(const core::Row& row, const char* name) {
  auto it = row.find(name);
  return it == row.end() ? "<missing>" : core::AsText(it->second);
}

}  // namespace engine_test
