#pragma once
// A fixed-rate timer that calls its callback on a thread of its own. Ticks fall
// on start + k * period. A tick that comes due while the callback still runs is
// held (one at most), so a long pass is followed at once by one more pass;
// further ticks missed meanwhile are dropped.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace batch::engine {

using TimerClock = std::chrono::steady_clock;

// When the callback runs next: at the first tick after `takenAt` (the moment
// the last tick was taken), or `now` when that tick has already come (the held
// one).
TimerClock::time_point NextRun(TimerClock::time_point start, TimerClock::duration period, TimerClock::time_point takenAt,
                               TimerClock::time_point now);

class Timer {
 public:
  Timer(std::function<void()> callBack, TimerClock::duration period);
  // Stops and waits for a running callback to return.
  ~Timer();
  Timer(const Timer&) = delete;
  Timer& operator=(const Timer&) = delete;

 private:
  void loop();

  std::function<void()> callBack_;
  TimerClock::duration period_;
  TimerClock::time_point start_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopped_ = false;
  std::thread thread_;
};

// The service's timers run for the life of the process: the first call comes one
// period after start. An exception escaping the callback is printed and the
// timer goes on.
std::shared_ptr<Timer> NewTimerEvery(std::function<void()> callBack, int64_t seconds);

}  // namespace batch::engine
