/*
 * Runs a callback on a thread of its own. loop sleeps until the next due time or until the
 * destructor sets stopped_, runs the callback with the lock released, and asks NextRun when to run
 * next.
 */
#include "batch/engine/timer.h"

#include <exception>

#include <fmt/format.h>

#include "core/log.h"

namespace batch::engine {

TimerClock::time_point NextRun(TimerClock::time_point start, TimerClock::duration period, TimerClock::time_point takenAt,
                               TimerClock::time_point now) {
  // Example: start 0 and period 3 s, taken at 7 s: two ticks lie before it, so next is 9 s. If the
  // pass ends at 15 s, next is in the past and now is returned, so a single run covers the 9, 12
  // and 15 s ticks.
  auto ticksBefore = (takenAt - start) / period;
  TimerClock::time_point next = start + (ticksBefore + 1) * period;
  return next <= now ? now : next;
}

Timer::Timer(std::function<void()> callBack, TimerClock::duration period)
    : callBack_(std::move(callBack)), period_(period), start_(TimerClock::now()), thread_([this] { loop(); }) {}

Timer::~Timer() {
  {
    std::lock_guard hold(mutex_);
    stopped_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void Timer::loop() {
  TimerClock::time_point due = start_ + period_;
  for (;;) {
    {
      std::unique_lock hold(mutex_);
      // The predicate returns true only once stopped_ is set, so a spurious wakeup before due does
      // not run the callback.
      if (wake_.wait_until(hold, due, [this] { return stopped_; })) return;
    }
    TimerClock::time_point takenAt = TimerClock::now();
    // A worker thread must outlive any failure of one pass.
    try {
      callBack_();
    } catch (const std::exception& e) {
      core::Print(fmt::format("timer: pass failed: {}", e.what()));
    } catch (...) {
      core::Print("timer: pass failed");
    }
    due = NextRun(start_, period_, takenAt, TimerClock::now());
  }
}

std::shared_ptr<Timer> NewTimerEvery(std::function<void()> callBack, int64_t seconds) {
  return std::make_shared<Timer>(std::move(callBack), std::chrono::seconds(seconds));
}

}  // namespace batch::engine
