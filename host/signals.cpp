#include "host/signals.h"

#include <signal.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

#include "host/record/framelog.h"
#include "platform/host.h"

namespace host {
namespace {

// Ending ones: the program finishes its outputs and ends with 255.
constexpr int kEndSignals[] = {SIGINT,    SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2,  SIGALRM,
                               SIGVTALRM, SIGPROF, SIGIO,  SIGPWR,  SIGXCPU, SIGSTKFLT};
// Faults: nothing more of the program can be trusted to run (when the
// kernel sends them).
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

// A crash's signal is either the kernel's report of a fault of this process
// (a code above 0) or sent by someone with kill(2), sigqueue(3) or tgkill(2):
// the latter is a request to end like any other, unless this process sent
// it itself (abort(), a failed check).
bool SentFromOutside(const siginfo_t* info) {
  if (!info || info->si_code > 0) return false;
  return info->si_pid != getpid();
}

void OnCrash(int sig, siginfo_t* info, void*) {
  if (SentFromOutside(info)) {
    OnEnd(sig);
    return;
  }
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

void HandleWithInfo(int sig, void (*handler)(int, siginfo_t*, void*), int flags) {
  struct sigaction sa {};
  sa.sa_sigaction = handler;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = flags | SA_SIGINFO;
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
  // Not reset on the first: a crash's signal sent twice from outside is
  // the second request to end; a fault sets the default itself.
  for (int sig : kCrashSignals) HandleWithInfo(sig, OnCrash, SA_NODEFER);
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

std::string SignalName(int sig) {
  if (sig >= SIGRTMIN && sig <= SIGRTMAX) {
    // The lower half counts up from SIGRTMIN, the upper down from SIGRTMAX.
    int up = sig - SIGRTMIN, down = SIGRTMAX - sig;
    if (up == 0) return "SIGRTMIN";
    if (down == 0) return "SIGRTMAX";
    return up <= (SIGRTMAX - SIGRTMIN) / 2 ? "SIGRTMIN+" + std::to_string(up)
                                           : "SIGRTMAX-" + std::to_string(down);
  }
  const char* name = sigabbrev_np(sig);
  return name ? std::string("SIG") + name : "signal " + std::to_string(sig);
}

}  // namespace host
