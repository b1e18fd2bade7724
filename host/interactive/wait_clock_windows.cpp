#include <windows.h>
// timeapi.h needs windows.h before it.
#include <timeapi.h>

#include "host/interactive/wait_clock.h"

namespace host {

void TightenSleeps() {
  // The system's timer ticks every millisecond while the program runs, not
  // every 15.6: a wait for the next retrace wakes on time.
  timeBeginPeriod(1);
}

void LetSleepsSlack() {
  timeEndPeriod(1);
}

int OpenDeadlineTimer() {
  return -1;
}

bool SetDeadlineTimer(int, int64_t) {
  return false;
}

void CloseDeadlineTimer(int) {}

}  // namespace host
