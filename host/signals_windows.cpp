// The ends from outside on Windows come through the console's control
// handler, on a thread of the system's own: Ctrl-C and Ctrl-Break, the
// console closed, the user logging off, the machine shutting down. The first
// asks the program to end at its next wait (exit hooks, outputs finished,
// 255); a second one while it finishes ends it at once, as the console's
// default would. A crash writes out the frame log's lines and restores the
// console before the system's own report.
#include <windows.h>

#include <atomic>
#include <string>

#include "host/record/framelog.h"
#include "host/signals.h"
#include "platform/host.h"

namespace host {
namespace {

RestoreFn Restore = nullptr;
std::atomic<BreakFn> OnBreak{nullptr};
std::atomic<DWORD> Caught{0};  // the control event + 1, 0 for none
bool Installed = false, Filtering = false;
LPTOP_LEVEL_EXCEPTION_FILTER OldFilter = nullptr;

BOOL WINAPI OnControl(DWORD event) {
  if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) {
    if (BreakFn onBreak = OnBreak.load()) {
      onBreak();
      return TRUE;
    }
  }
  if (Caught.load() != 0) {
    // The person has asked twice: no more waiting for the finish.
    framelog::FlushFromSignal();
    if (Restore) Restore();
    return FALSE;
  }
  Caught = event + 1;
  pc::Input({pc::InputEvent::kTerminate});
  if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT) {
    // The process ends when this returns: the program is given the few
    // seconds the system allows to finish its outputs and exit by itself.
    Sleep(4000);
  }
  return TRUE;
}

LONG WINAPI OnCrash(EXCEPTION_POINTERS* info) {
  framelog::FlushFromSignal();
  if (Restore) Restore();
  return OldFilter ? OldFilter(info) : EXCEPTION_CONTINUE_SEARCH;
}

}  // namespace

void CatchEndSignals(RestoreFn restore) {
  ReleaseEndSignals();
  Restore = restore;
  Caught = 0;
  Installed = SetConsoleCtrlHandler(OnControl, TRUE) != 0;
  OldFilter = SetUnhandledExceptionFilter(OnCrash);
  Filtering = true;
}

void ReleaseEndSignals() {
  if (Installed) SetConsoleCtrlHandler(OnControl, FALSE);
  if (Filtering) SetUnhandledExceptionFilter(OldFilter);
  Installed = Filtering = false;
  Restore = nullptr;
}

void CatchConsoleBreaks(BreakFn onBreak) {
  OnBreak = onBreak;
}

int EndSignal() {
  return static_cast<int>(Caught.load());
}

std::string SignalName(int sig) {
  switch (sig) {
    case CTRL_C_EVENT + 1:
      return "Ctrl-C";
    case CTRL_BREAK_EVENT + 1:
      return "Ctrl-Break";
    case CTRL_CLOSE_EVENT + 1:
      return "the console's closing";
    case CTRL_LOGOFF_EVENT + 1:
      return "the user's logging off";
    case CTRL_SHUTDOWN_EVENT + 1:
      return "the system's shutdown";
    default:
      return "console event " + std::to_string(sig - 1);
  }
}

}  // namespace host
