#pragma once
// SSHQueue: the per-server task queues shared by the filling and execution
// passes. Its mutex is held only to find or add an entry and to copy the list,
// never while a command runs. Entries are added on first use and never removed.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "batch/engine/task_queue.h"

namespace batch::engine {

class ServerQueues {
 public:
  // The server's queue, made on first use.
  std::shared_ptr<ServerQueue> For(int64_t sshId);
  // A copy of the (server id, queue) pairs.
  std::vector<std::pair<int64_t, std::shared_ptr<ServerQueue>>> Entries();

 private:
  std::mutex mutex_;
  std::map<int64_t, std::shared_ptr<ServerQueue>> queues_;
};

// The process-wide map.
ServerQueues& SSHQueue();

}  // namespace batch::engine
