#include "platform/retrace.h"

#include <cmath>

#include "platform/bios.h"
#include "platform/dos.h"
#include "platform/host.h"
#include "platform/vga.h"

namespace retrace {
namespace {

uint32_t Begun = 0;  // retraces handed on so far

void Begin(uint32_t n, int64_t seenAt, bool showHost) {
  pc::Host& host = pc::TheHost();
  Begun = n;
  pc::Snapshot snap{bios::VideoMode(),
                    vga::FrameMemory(),
                    vga::TextMemory(),
                    vga::DacRegisters(),
                    n,
                    host.RealClock() ? seenAt : StartOf(n)};
  host.RetraceBegins(snap);
  if (showHost) host.Retrace(snap);
}

}  // namespace

int64_t StartOf(uint32_t n) {
  return pc::RetraceStart(n);
}

bool InRetrace() {
  int64_t now = pc::TheHost().Now();
  uint32_t k = pc::LastRetraceBegunAt(now);
  return k > 0 && static_cast<double>(now - StartOf(k)) < kSyncUs;
}

void CatchUp() {
  pc::Host& host = pc::TheHost();
  int64_t now = host.Now();
  uint32_t last = pc::LastRetraceBegunAt(now);
  // Every retrace gets its log line; on the real clock the host is shown only
  // the newest picture of a batch that passed while the program was busy.
  for (uint32_t n = Begun + 1; n <= last; n++) {
    Begin(n, now, !host.RealClock() || n == last);
  }
}

void WaitForBit(bool set) {
  pc::Host& host = pc::TheHost();
  CatchUp();
  int64_t now = host.Now();
  uint32_t k = pc::LastRetraceBegunAt(now);
  bool inRetrace = k > 0 && static_cast<double>(now - StartOf(k)) < kSyncUs;
  if (set && !inRetrace) {
    host.WaitUntil(StartOf(k + 1));
  } else if (!set && inRetrace) {
    host.WaitUntil(StartOf(k) + static_cast<int64_t>(std::ceil(kSyncUs)));
  }
  CatchUp();
  dos::CheckTermination();
}

void WaitForNextStart() {
  pc::Host& host = pc::TheHost();
  CatchUp();
  // Inside retrace k or after it, the next to begin is k + 1.
  host.WaitUntil(StartOf(pc::LastRetraceBegunAt(host.Now()) + 1));
  CatchUp();
  dos::CheckTermination();
}

uint32_t Count() {
  return Begun;
}

void ResetForTest() {
  Begun = 0;
}

}  // namespace retrace
