#include "batch/engine/workers.h"

#include <memory>
#include <mutex>
#include <vector>

#include "batch/engine/record_sync.h"
#include "batch/engine/timer.h"

namespace batch::engine {

void WorkerStart() {
  static std::once_flag started;
  std::call_once(started, [] {
    // The loops run for the life of the process; their timers are never
    // destroyed, so that exit does not wait for a pass in progress.
    auto* timers = new std::vector<std::shared_ptr<Timer>>;
    timers->push_back(NewTimerEvery(SetQueue, 1));
    timers->push_back(NewTimerEvery(StartExecQueue, 3));
    timers->push_back(NewTimerEvery(SyncToRecord, 5));
  });
}

}  // namespace batch::engine
