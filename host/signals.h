// The signals that end the program from outside, for both hosts: the first
// asks the program to end at its next wait (exit hooks, outputs finished,
// exit code 255); a second one while it finishes ends it at once. A crash
// restores the terminal and dies of its signal as before.
#pragma once

#include <string>

namespace host {

// Async-signal-safe: what must be put back on this machine before the
// process dies of a signal (the tty's modes). May be null.
using RestoreFn = void (*)();

// Installs the handlers (without SA_RESTART, so that a blocking call returns
// to the program's wait loop). Every signal whose default would end the
// process is caught, unless it was ignored when the program started (nohup);
// SIGPIPE and SIGXFSZ are ignored (a write reports them).
void CatchEndSignals(RestoreFn restore);
// Puts the dispositions back as they were.
void ReleaseEndSignals();
#ifdef _WIN32
// Windows: Ctrl-C and Ctrl-Break typed into the console the program runs
// in are the person's keys (the PC's Ctrl-Break), not ends from outside:
// while `onBreak` is set each one is handed to it, on the control handler's
// thread, and the program goes on. Null: they end the program as the other
// control events do.
using BreakFn = void (*)();
void CatchConsoleBreaks(BreakFn onBreak);
#endif
// The signal that asked the program to end, or 0.
int EndSignal();
// "SIGTERM"; a real-time signal as kill -l names it ("SIGRTMIN+3",
// "SIGRTMAX-1").
std::string SignalName(int sig);

}  // namespace host
