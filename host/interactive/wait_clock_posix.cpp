#include <sys/prctl.h>
#include <sys/timerfd.h>
#include <time.h>
#include <unistd.h>

#include "host/interactive/wait_clock.h"

namespace host {

void TightenSleeps() {
  // Sleeps end when asked, not up to 50 us later: the retraces are seen on
  // time.
  prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
}

void LetSleepsSlack() {}

int OpenDeadlineTimer() {
  return timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK);
}

bool SetDeadlineTimer(int timer, int64_t at) {
  itimerspec when{};
  when.it_value.tv_sec = at / 1000000;
  when.it_value.tv_nsec = (at % 1000000) * 1000;
  return timerfd_settime(timer, TFD_TIMER_ABSTIME, &when, nullptr) == 0;
}

void CloseDeadlineTimer(int timer) {
  if (timer >= 0) close(timer);
}

}  // namespace host
