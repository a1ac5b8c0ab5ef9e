#include <chrono>
#include <mutex>
#include <thread>

#include <fmt/format.h>

#include "batch/engine/connection.h"
#include "batch/engine/ssh_queue.h"
#include "batch/engine/workers.h"
#include "core/clock.h"
#include "core/log.h"
#include "store/database.h"

namespace batch::engine {
namespace {

// Exactly one SSH command runs at a time in the whole service, whoever calls
// the pass.
std::mutex& commandLock() {
  static auto* lock = new std::mutex;
  return *lock;
}

// A row's outcome is the only record of what the command did, and a row left
// at "running" keeps its record open for ever; so a write that fails (the file
// busy beyond SQLite's own wait) is tried again before it is given up.
void writeOutcome(store::Sqlite& db, int64_t queueId, const core::Row& values) {
  constexpr int kAttempts = 3;
  for (int attempt = 1;; ++attempt) {
    auto written = db.Where("queue_id = ?", queueId).Update(values);
    if (written) return;
    if (attempt == kAttempts) {
      core::Print(fmt::format("ExecQueue: {}", written.error().Text()));
      return;
    }
    std::this_thread::sleep_for(std::chrono::seconds(1));
  }
}

void runTask(store::Sqlite& db, int64_t sshId, const TaskQueue& task) {
  auto client = GetSSHConnection(sshId);
  if (!client) {
    writeOutcome(db, task.QueueId, {{"status", int64_t{3}}, {"result", "SSH连接失败"}});
    return;
  }
  CommandResult ran = client->RunCommand(task.Command);
  if (!ran.status) {
    writeOutcome(db, task.QueueId,
                 {{"status", int64_t{3}}, {"result", ran.output + ",error: " + ran.status.error().Text()}});
  } else {
    writeOutcome(db, task.QueueId, {{"status", int64_t{2}}, {"result", ran.output}, {"end_time", core::Time()}});
  }
  client->Close();
}

}  // namespace

void StartExecQueue() {
  std::lock_guard oneAtATime(commandLock());
  auto db = store::M("exec_queue", "batch");
  if (!db) return;
  for (const auto& [sshId, queue] : SSHQueue().Entries()) {
    while (auto task = queue->Dequeue()) runTask(*db, sshId, *task);
  }
}

}  // namespace batch::engine
