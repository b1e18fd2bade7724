// What the person's host's waits ask of the system's clock: sleeps that end
// when asked, and a timer a wait can sleep on beside its input (POSIX: a
// timerfd; Windows has none to hand the console's wait, and sleeps the last
// stretch instead).
#pragma once

#include <cstdint>

namespace host {

// Sleeps end when asked, not a scheduler's tick later, until LetSleepsSlack.
void TightenSleeps();
void LetSleepsSlack();

// A timer readable from a deadline on, as a descriptor a poll watches; -1
// where there is none.
int OpenDeadlineTimer();
// Readable from `at` (monotonic us) on; false when it cannot be set.
bool SetDeadlineTimer(int timer, int64_t at);
void CloseDeadlineTimer(int timer);

}  // namespace host
