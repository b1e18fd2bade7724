#include "host/interactive/waits.h"

#include "host/interactive/wait_clock.h"
#include "platform/host.h"

namespace host {
namespace {

// The last stretch before a deadline is slept on the clock itself, so that a
// retrace begins on time whatever the event waits round to (or are let late).
constexpr int64_t kLastStretchUs = 2000;
// While the window is open a key wait also watches the tty this often.
constexpr int64_t kKeySliceUs = 10000;
// While paused the tty and the window are looked at this often (a note in
// the title ends on time).
constexpr int64_t kPausedSliceUs = 100000;

}  // namespace

Waits::Waits(TextDevice& terminal) : terminal_(terminal) {
  TightenSleeps();
  start_ = MonotonicUs();
  clock_ = OpenDeadlineTimer();
}

Waits::~Waits() {
  CloseDeadlineTimer(clock_);
  LetSleepsSlack();
}

void Waits::Until(int64_t deadline) {
  bool looked = false;  // the last pass looked at the tty and the window
  for (;;) {
    if (paused_) HoldWhilePaused();
    if (pc::TerminationPending()) return;
    // The one clock read between a wake-up and the retrace it begins.
    int64_t now = Now();
    if (looked) Looked(now);
    if (deadline <= now) return;
    int fd = window_ ? window_->WaitFd() : -1;
    // Whether one sleep can watch the tty and the window at once.
    bool onePoll = !window_ || fd >= 0;
    int64_t left = deadline - now;
    if (onePoll && clock_ >= 0 && ArmClock(Monotonic(deadline))) {
      // One sleep to the deadline, on the tty, the window's connection and a
      // timer that ends it on time (a poll's own timeout may be let a
      // thousandth of its length late; the timer's is not): one wake-up a
      // retrace, not two. The timeout is only a safety net.
      if (terminal_.Poll(left + kLastStretchUs, fd, clock_) && window_) window_->Pump();
      looked = true;
      continue;
    }
    if (onePoll && left > kLastStretchUs) {
      // Most of the wait asleep on the tty and the window's connection at
      // once; input is handled as it arrives.
      if (terminal_.Poll(left - kLastStretchUs, fd) && window_) window_->Pump();
      looked = true;
      continue;
    }
    if (onePoll) {
      // The last stretch on the clock itself (a poll's timeout is allowed a
      // thousandth of its length late); what runs between the wake-up and
      // the retrace is only the clock read.
      if (SleepUntilUs(Monotonic(deadline))) return;
      continue;
    }
    if (left > kLastStretchUs) {
      // Input is handled while most of the wait passes.
      window_->WaitEvents(left - kLastStretchUs / 2);
      terminal_.Poll(0);
      looked = true;
      continue;
    }
    if (SleepUntilUs(Monotonic(deadline))) {
      Look();
      return;
    }
  }
}

void Waits::ForKey() {
  if (window_) {
    For(kKeySliceUs);
  } else {
    terminal_.Poll(-1);
  }
  if (paused_) HoldWhilePaused();
}

void Waits::For(int64_t us) {
  if (!window_) {
    terminal_.Poll(us);
  } else if (int fd = window_->WaitFd(); fd >= 0) {
    // On the window's connection, as the other waits are: SDL's own wait
    // would leave a wake-up in flight that reaches the X server after the
    // window is gone.
    if (terminal_.Poll(us, fd)) window_->Pump();
  } else {
    window_->WaitEvents(us);
    terminal_.Poll(0);
  }
}

void Waits::Look() {
  // The show asks at every retrace. The wait that began this retrace has
  // just looked at the tty and the window's connection and handled what was
  // there; what comes after is handled by the next wait, before the next
  // retrace. A program that polls without waiting looks once a retrace: one
  // look at the tty and the window's connection together, and the window's
  // event queue only when the connection has something (what is queued
  // already the window takes when asked for its descriptor).
  int64_t now = Now();
  if (looked_ && pc::LastRetraceBegunAt(now) == pc::LastRetraceBegunAt(lookedAt_)) return;
  int fd = window_ ? window_->WaitFd() : -1;
  const bool windowHas = terminal_.Poll(0, fd);
  if (window_ && (windowHas || fd < 0)) window_->Pump();
  Looked(now);
  if (paused_) HoldWhilePaused();
}

void Waits::Pause(bool paused) {
  if (paused == paused_) return;
  if (paused) {
    pausedAt_ = MonotonicUs();
  } else {
    // The deadlines move on with the clock: the timer is set again.
    pausedFor_ += MonotonicUs() - pausedAt_;
  }
  paused_ = paused;
}

void Waits::HoldWhilePaused() {
  while (paused_ && !pc::TerminationPending()) For(kPausedSliceUs);
  // What comes after the pause is looked at afresh.
  looked_ = false;
}

// The retrace timer: readable from the deadline `at` (monotonic us) on. A
// wait that a key cut short goes on with the timer as it is.
bool Waits::ArmClock(int64_t at) {
  if (at == armedAt_) return true;
  armedAt_ = -1;
  if (!SetDeadlineTimer(clock_, at)) return false;
  armedAt_ = at;
  return true;
}

}  // namespace host
