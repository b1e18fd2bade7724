#include "host/signals.h"

#include <signal.h>

#include <array>
#include <cerrno>

#include "host/record/framelog.h"
#include "platform/host.h"

namespace host {
namespace {

// Ending ones: the program finishes its outputs and ends with 255.
constexpr int kEndSignals[] = {SIGINT,    SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2,  SIGALRM,
                               SIGVTALRM, SIGPROF, SIGIO,  SIGPWR,  SIGXCPU, SIGSTKFLT};
// Faults: nothing more of the program can be trusted to run.
constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGABRT, SIGILL, SIGTRAP, SIGSYS};
constexpr int kIgnored[] = {SIGPIPE, SIGXFSZ};

struct Saved {
  int sig;
  struct sigaction old;
};
std::array<Saved, 64> Old;
int OldCount = 0;

RestoreFn Restore = nullptr;
volatile sig_atomic_t Caught = 0;

void OnEnd(int sig) {
  if (Caught) {
    // The user has asked twice: no more waiting for the finish.
    framelog::FlushFromSignal();
    if (Restore) Restore();
    signal(sig, SIG_DFL);
    raise(sig);
    return;
  }
  Caught = sig;
  pc::Input({pc::InputEvent::kTerminate});
}

void OnCrash(int sig) {
  framelog::FlushFromSignal();
  if (Restore) Restore();
  signal(sig, SIG_DFL);
  raise(sig);
}

void Handle(int sig, void (*handler)(int), int flags) {
  struct sigaction sa {};
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = flags;
  if (OldCount >= static_cast<int>(Old.size())) return;
  if (sigaction(sig, &sa, &Old[OldCount].old) == 0) Old[OldCount++].sig = sig;
}

// A signal the program was started with ignored (nohup's SIGHUP, a
// background job's SIGINT) stays ignored.
void HandleUnlessIgnored(int sig) {
  struct sigaction now {};
  if (sigaction(sig, nullptr, &now) == 0 && now.sa_handler == SIG_IGN) return;
  Handle(sig, OnEnd, 0);
}

}  // namespace

void CatchEndSignals(RestoreFn restore) {
  ReleaseEndSignals();
  Restore = restore;
  Caught = 0;
  for (int sig : kEndSignals) HandleUnlessIgnored(sig);
  for (int sig = SIGRTMIN; sig <= SIGRTMAX && OldCount < static_cast<int>(Old.size()); sig++) {
    HandleUnlessIgnored(sig);
  }
  for (int sig : kCrashSignals) Handle(sig, OnCrash, SA_RESETHAND | SA_NODEFER);
  for (int sig : kIgnored) Handle(sig, SIG_IGN, 0);
}

void ReleaseEndSignals() {
  while (OldCount > 0) {
    OldCount--;
    sigaction(Old[OldCount].sig, &Old[OldCount].old, nullptr);
  }
  Restore = nullptr;
}

int EndSignal() {
  return Caught;
}

}  // namespace host
