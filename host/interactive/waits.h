// How the person's host waits: asleep on the tty, the window's connection to
// its display and a timer set for the deadline, all at once, so that a
// retrace costs one wake-up and input is handled as it arrives.
#pragma once

#include <cstdint>

#include "host/clock.h"
#include "host/interactive/text_device.h"
#include "host/window/window.h"

namespace host {

class Waits {
 public:
  explicit Waits(TextDevice& terminal);
  ~Waits();
  Waits(const Waits&) = delete;
  Waits& operator=(const Waits&) = delete;

  // Program time: microseconds since the waits began, the pauses left out.
  // It stands still while the machine is paused.
  int64_t Now() const { return (paused_ ? pausedAt_ : MonotonicUs()) - start_ - pausedFor_; }

  // The machine pauses, or goes on where it was. While it is paused every
  // wait holds, input still handled (the key that ends the pause, closing
  // the window), until it goes on or the run is told to end.
  void Pause(bool paused);
  bool Paused() const { return paused_; }

  // The window whose events count too (null while it is closed).
  void Watch(Window* window) { window_ = window; }
  // What is there now is looked at by the next Look, whenever it comes (the
  // window opened or closed).
  void LookAgain() { looked_ = false; }

  // Until program time `deadline`, handling input as it comes; early on a
  // termination request.
  void Until(int64_t deadline);
  // One slice of a wait for a key: without the window until the tty has
  // something, with it a short while (the window's keys come through Pump).
  void ForKey();
  // At most `us`, ending early when the tty or the window has something.
  void For(int64_t us);
  // A key poll of a program that does not wait: one look a retrace.
  void Look();

 private:
  bool ArmClock(int64_t at);
  // Program time `t` on the monotonic clock.
  int64_t Monotonic(int64_t t) const { return start_ + pausedFor_ + t; }
  void HoldWhilePaused();
  // The tty and the window were looked at, and what they had handled, at
  // `when` (program time).
  void Looked(int64_t when) {
    looked_ = true;
    lookedAt_ = when;
  }

  TextDevice& terminal_;
  Window* window_ = nullptr;
  int64_t start_ = 0;
  int clock_ = -1;        // the retrace timer (timerfd), -1 without one
  int64_t armedAt_ = -1;  // the deadline it is set for (monotonic us)
  bool looked_ = false;   // the tty and the window have been looked at,
  int64_t lookedAt_ = 0;  // last at this time
  bool paused_ = false;
  int64_t pausedAt_ = 0;   // when the pause began (monotonic us)
  int64_t pausedFor_ = 0;  // what all pauses so far took
};

}  // namespace host
