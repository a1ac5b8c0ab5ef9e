#pragma once
// Runs an action once if it is not cancelled within a time limit. The bridge
// uses it to end a connection sequence that a server stopped answering half-way,
// which would otherwise hold the session's thread for ever.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace bridge {

class Watchdog {
 public:
  Watchdog(std::chrono::milliseconds limit, std::function<void()> onExpiry);
  // Cancels the action (or waits for it to finish if it is running).
  ~Watchdog();
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;

  bool Expired() const;

 private:
  mutable std::mutex mu_;
  std::condition_variable cancelled_;
  bool done_ = false;
  bool expired_ = false;
  std::thread thread_;
};

}  // namespace bridge
