#include "batch/engine/ssh_queue.h"

namespace batch::engine {

std::shared_ptr<ServerQueue> ServerQueues::For(int64_t sshId) {
  std::lock_guard hold(mutex_);
  auto& queue = queues_[sshId];
  if (!queue) queue = NewQueue();
  return queue;
}

std::vector<std::pair<int64_t, std::shared_ptr<ServerQueue>>> ServerQueues::Entries() {
  std::lock_guard hold(mutex_);
  return {queues_.begin(), queues_.end()};
}

ServerQueues& SSHQueue() {
  // Never destroyed: the worker threads may still use it while the process exits.
  static auto* queues = new ServerQueues;
  return *queues;
}

}  // namespace batch::engine
