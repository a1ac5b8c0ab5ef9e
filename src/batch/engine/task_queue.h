#pragma once
// A task held in memory between the filling pass and the execution pass, and
// the FIFO queue that holds a server's tasks.

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "core/value.h"

namespace batch::engine {

// One queue row, copied when the filling pass takes it. Status codes of rows,
// tasks and records: 0 not run yet, 1 running, 2 succeeded, 3 failed.
struct TaskQueue {
  int64_t QueueId = 0;
  int64_t RecordId = 0;
  int64_t ScriptId = 0;
  int64_t SshId = 0;
  int64_t Status = 0;
  std::string Result;
  int64_t StartTime = 0;
  int64_t EndTime = 0;
  int64_t CreateTime = 0;
  std::string Command;  // the script's content; set by the filling pass
};

TaskQueue TaskFromRow(const core::Row& row);

// A FIFO list; every operation holds the queue's own lock for its duration.
template <class T>
class Queue {
 public:
  void Enqueue(T value) {
    auto node = std::make_unique<Node>(Node{std::move(value), nullptr});
    std::lock_guard hold(lock);
    Node* added = node.get();
    if (tail != nullptr) {
      tail->next = std::move(node);
    } else {
      head = std::move(node);
    }
    tail = added;
  }

  // The head's value, or nothing when the queue is empty.
  std::optional<T> Dequeue() {
    std::lock_guard hold(lock);
    if (!head) return std::nullopt;
    T value = std::move(head->value);
    head = std::move(head->next);
    if (!head) tail = nullptr;
    return value;
  }

  ~Queue() {
    // Unlinked one by one, so a long queue does not recurse through its nodes.
    while (head) head = std::move(head->next);
  }

 private:
  struct Node {
    T value;
    std::unique_ptr<Node> next;
  };
  std::unique_ptr<Node> head;
  Node* tail = nullptr;
  std::mutex lock;
};

using ServerQueue = Queue<TaskQueue>;

inline std::shared_ptr<ServerQueue> NewQueue() { return std::make_shared<ServerQueue>(); }

}  // namespace batch::engine
