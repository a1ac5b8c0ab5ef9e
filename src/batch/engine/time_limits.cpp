/*
 * Keeps the process-wide limits behind a mutex; Limits returns a copy, so a caller gets one whole
 * set even while SetLimits runs.
 */
#include "batch/engine/time_limits.h"

#include <mutex>

namespace batch::engine {
namespace {

std::mutex limitsMutex;
TimeLimits current;

}  // namespace

TimeLimits Limits() {
  std::lock_guard lock(limitsMutex);
  return current;
}

void SetLimits(const TimeLimits& limits) {
  std::lock_guard lock(limitsMutex);
  current = limits;
}

}  // namespace batch::engine
