#include "batch/engine/timer.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace batch::engine {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

struct ScheduleCase {
  const char* name;
  milliseconds takenAt;  // after start
  milliseconds now;      // after start, when the callback returned
  milliseconds next;     // after start
};

class NextRunTest : public testing::TestWithParam<ScheduleCase> {};

// Period 1 s throughout.
TEST_P(NextRunTest, FollowsTheTickGrid) {
  const auto& c = GetParam();
  TimerClock::time_point start{};
  EXPECT_EQ(NextRun(start, seconds(1), start + c.takenAt, start + c.now), start + c.next);
}

INSTANTIATE_TEST_SUITE_P(
    Schedules, NextRunTest,
    testing::Values(
        // A short pass waits for the next tick.
        ScheduleCase{"ShortPass", milliseconds(1000), milliseconds(1200), milliseconds(2000)},
        // A pass that ran over one tick: the held tick runs at once.
        ScheduleCase{"OverOneTick", milliseconds(1000), milliseconds(2500), milliseconds(2500)},
        // Over several ticks: still one run at once, the others are dropped...
        ScheduleCase{"OverManyTicks", milliseconds(1000), milliseconds(4700), milliseconds(4700)},
        // ...and after that held run (taken at 4.7 s) the grid resumes at 5 s.
        ScheduleCase{"AfterTheHeldRun", milliseconds(4700), milliseconds(4800), milliseconds(5000)},
        // A pass ending exactly on a tick has that tick held.
        ScheduleCase{"EndsOnTick", milliseconds(1000), milliseconds(2000), milliseconds(2000)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TimerTest, FirstCallComesOnePeriodAfterStartAndALongPassGetsOneFollower) {
  std::mutex m;
  std::vector<TimerClock::time_point> calls;
  auto start = TimerClock::now();
  {
    Timer timer(
        [&] {
          std::lock_guard hold(m);
          calls.push_back(TimerClock::now());
          // The first pass (from 0.4 s to 1.3 s) spans two ticks.
          if (calls.size() == 1) std::this_thread::sleep_for(milliseconds(900));
        },
        milliseconds(400));
    auto deadline = TimerClock::now() + seconds(5);
    while (TimerClock::now() < deadline) {
      {
        std::lock_guard hold(m);
        if (calls.size() >= 3) break;
      }
      std::this_thread::sleep_for(milliseconds(5));
    }
  }
  std::lock_guard hold(m);
  ASSERT_GE(calls.size(), 3u);
  EXPECT_GE(calls[0] - start, milliseconds(400));
  // The held tick follows the long pass at once, not at the next tick (1.6 s).
  EXPECT_LT(calls[1] - (calls[0] + milliseconds(900)), milliseconds(150));
  // Then the grid resumes at 1.6 s: the other tick missed meanwhile was dropped.
  EXPECT_GE(calls[2] - calls[1], milliseconds(150));
}

TEST(TimerTest, ACallbackThatThrowsDoesNotEndTheLoop) {
  std::atomic<int> calls{0};
  {
    Timer timer(
        [&] {
          if (calls.fetch_add(1) == 0) throw std::runtime_error("boom");
        },
        milliseconds(20));
    testing::internal::CaptureStdout();
    auto deadline = TimerClock::now() + seconds(5);
    while (calls.load() < 2 && TimerClock::now() < deadline) std::this_thread::sleep_for(milliseconds(5));
  }
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "timer: pass failed: boom\n");
  EXPECT_GE(calls.load(), 2);
}

}  // namespace
}  // namespace batch::engine
