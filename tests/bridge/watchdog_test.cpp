/*
 * Checks that a Watchdog destroyed before its limit never runs its callback, and that one left
 * past its limit reports Expired and runs the callback exactly once.
 */
#include "bridge/watchdog.h"

#include <gtest/gtest.h>

#include <atomic>

using namespace std::chrono_literals;

TEST(Watchdog, FiresOnlyWhenNotCancelledInTime) {
  std::atomic<int> fired{0};
  {
    bridge::Watchdog quick(5s, [&] { ++fired; });
    EXPECT_FALSE(quick.Expired());
  }  // cancelled at once, without waiting for the limit
  EXPECT_EQ(fired, 0);
  {
    bridge::Watchdog slow(20ms, [&] { ++fired; });
    for (int i = 0; i < 200 && !slow.Expired(); ++i) std::this_thread::sleep_for(5ms);
    EXPECT_TRUE(slow.Expired());
  }
  EXPECT_EQ(fired, 1);
}
