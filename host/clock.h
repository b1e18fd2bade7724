// The machine's monotonic clock, in microseconds, and an absolute sleep on it:
// the real clock under the retrace deadlines.
#pragma once

#include <time.h>

#include <cstdint>

namespace host {

inline int64_t MonotonicUs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

// Sleeps until the monotonic clock reads `at`; answers false when a signal
// cut the sleep short.
inline bool SleepUntilUs(int64_t at) {
  timespec ts;
  ts.tv_sec = at / 1000000;
  ts.tv_nsec = (at % 1000000) * 1000;
  return clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == 0;
}

}  // namespace host
