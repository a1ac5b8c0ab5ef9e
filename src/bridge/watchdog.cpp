/*
 * Runs `onExpiry` once on its own thread unless the destructor sets `done_` before `limit` passes.
 * `Expired` reads the flag that thread sets, under the same mutex.
 */
#include "bridge/watchdog.h"

namespace bridge {

Watchdog::Watchdog(std::chrono::milliseconds limit, std::function<void()> onExpiry)
    : thread_([this, limit, onExpiry = std::move(onExpiry)] {
        std::unique_lock lock(mu_);
        if (cancelled_.wait_for(lock, limit, [this] { return done_; })) return;
        expired_ = true;
        // The lock is released before the action runs, so the action or another thread can call
        // Expired without blocking on `mu_`.
        lock.unlock();
        onExpiry();
      }) {}

Watchdog::~Watchdog() {
  {
    std::lock_guard lock(mu_);
    done_ = true;
  }
  cancelled_.notify_all();
  thread_.join();
}

bool Watchdog::Expired() const {
  std::lock_guard lock(mu_);
  return expired_;
}

}  // namespace bridge
