// The one narrow interface between the emulated PC and the machine it runs on.
// The platform calls a Host and hands it everything it shows (the retrace's
// number and time, frame, colour registers, text page); a host answers only
// through Input() below. A host includes this header, platform/screen.h and
// platform/scan_codes.h, nothing else of the platform. Nothing here names a
// host library type.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <numeric>
#include <string>

#include "platform/screen.h"

namespace pc {

// The vertical retrace: 70.0863 Hz (25.175 MHz dot clock over 800 x 449).
// Retrace n begins n periods after start. The dot clock and the dots of a
// retrace are kept as whole numbers for counts that must come out whole.
constexpr int64_t kDotClockHz = 25175000;
constexpr int64_t kDotsPerRetrace = 800 * 449;
constexpr double kRetraceHz = static_cast<double>(kDotClockHz) / kDotsPerRetrace;
constexpr double kRetracePeriodUs = 1e6 / kRetraceHz;  // 14268.12 us

// Beginning of retrace n in microseconds since start (exact, rounded).
inline int64_t RetraceStart(uint32_t n) {
  return std::llround(static_cast<double>(n) * kRetracePeriodUs);
}

// The last retrace begun at time t, microseconds since start (0 before the
// first): RetraceStart(k) <= t < RetraceStart(k + 1).
inline uint32_t LastRetraceBegunAt(int64_t t) {
  if (t < RetraceStart(1)) return 0;
  auto k = static_cast<uint32_t>(static_cast<double>(t) / kRetracePeriodUs);
  while (RetraceStart(k + 1) <= t) k++;
  while (k > 0 && RetraceStart(k) > t) k--;
  return k;
}

// Sample frames of sound at `rate` that play before retrace n begins: exact,
// so that the samples of consecutive retraces add up with no drift.
// (In lowest terms, 1796/125875 s a retrace: no overflow for 2^32 retraces.)
inline int64_t SamplesBefore(uint32_t n, int rate) {
  constexpr int64_t kCommon = std::gcd(kDotClockHz, kDotsPerRetrace);
  return static_cast<int64_t>(n) * rate * (kDotsPerRetrace / kCommon) / (kDotClockHz / kCommon);
}

// What a retrace hands to the host: the visible picture of that moment.
struct Snapshot {
  int mode;              // 0x13 or 0x03
  const uint8_t* frame;  // mode 13h: kFrameBytes of frame memory
  const uint8_t* text;   // mode 03h: kTextPageBytes of text memory
  const uint8_t* dac;    // kDacBytes, 6-bit components, index order
  uint32_t retrace;      // number of retraces begun since start
  int64_t time;          // when it began: its start on a virtual clock, the moment the
                         // program saw it on the real one
};

// The text page as the console left it after an operation.
struct TextView {
  const uint8_t* cells;  // kTextPageBytes: character, attribute
  const uint8_t* dac;    // kDacBytes
  int cursorRow;         // 0..24
  int cursorCol;         // 0..79
  uint32_t scrolls;      // lines scrolled off the top since the mode set (only grows)
};

// The sound card's output format; the host pulls PCM through the callback on
// its own thread, which plays the part of the card's interrupt.
struct SoundFormat {
  int rate;      // samples per second
  int channels;  // 1 or 2
  int bits;      // 8 (unsigned) or 16 (signed, little-endian)
  int frames;    // buffer size in sample frames
};
using SoundPull = void (*)(void* user, uint8_t* out, int bytes);

class Host {
 public:
  virtual ~Host() = default;

  // ---- Clock.
  // Microseconds since the program started, on this host's clock.
  virtual int64_t Now() = 0;
  // True when Now() follows the machine's monotonic clock.
  virtual bool RealClock() const = 0;
  // Sleeps (never spins) until Now() >= deadline, handling input meanwhile.
  // A virtual clock simply moves to the deadline.
  virtual void WaitUntil(int64_t deadline) = 0;
  // ---- Input: the host's chance to call Input().
  // The program blocks for a key with an empty BIOS buffer: return once a key
  // (or a Ctrl-Break, or a termination request) may have arrived.
  virtual void WaitForKey() = 0;
  // Handle pending input without waiting (a KeyPressed poll).
  virtual void Pump() = 0;
  // A key poll found the buffer empty (the headless host uses it as a guard).
  virtual void PolledEmpty() {}

  // ---- Display.
  // Every retrace, in order, as it begins: the moment scheduled keys enter
  // the buffer and the frame log takes its line.
  virtual void RetraceBegins(const Snapshot& snap) { (void)snap; }
  // The picture to show. On the real clock only the newest of a batch of
  // retraces that passed while the program was busy is shown.
  virtual void ModeSet(int mode) = 0;
  virtual void Retrace(const Snapshot& snap) = 0;
  virtual void TextChanged(const TextView& view) = 0;
  // Console text that has no place on the text page (the run-time error line
  // or "^C" while the show is in mode 13h).
  virtual void TeletypeOutput(const char* text, int length) = 0;
  // The run-time library's own lines (the error report, "^C"), in whatever
  // mode: a host without a screen shows them elsewhere.
  virtual void RunTimeReport(const char* text, int length) { (void)text, (void)length; }

  // ---- Sound device. Open answers false when there is no device.
  virtual bool OpenSound(const SoundFormat& format, SoundPull pull, void* user) = 0;
  virtual void CloseSound() = 0;
  virtual void LockSound() = 0;
  virtual void UnlockSound() = 0;

  // The program has ended with this exit code (a page that outlives the
  // program shows that it is over); Shutdown follows.
  virtual void ProgramEnds(int exitCode) { (void)exitCode; }
  // Restore everything the host changed on this machine. Runs on every exit
  // path; must be safe to call twice.
  virtual void Shutdown() = 0;
};

// The host in use. Set once by StartUp (or by a test).
Host& TheHost();
void InstallHost(std::unique_ptr<Host> host);

// ---- The one way in. Everything from outside enters the machine here.
struct InputEvent {
  enum Kind {
    kKey,        // a keystroke into the BIOS buffer
    kBreak,      // Ctrl-Break (Ctrl-C, Ctrl-Pause)
    kTerminate,  // end the program: window closed, SIGTERM, SIGHUP, the terminal gone
    // The host's display went away: the program ends as on kTerminate, and
    // the run with exit code 1.
    kDisplayLost,
  };
  Kind kind;
  uint8_t ascii = 0;  // kKey: 0 for an extended key
  uint8_t scan = 0;   // kKey: the scan code
};
// Answers false when a keystroke is dropped because the buffer is full, as the
// BIOS drops it. kTerminate and kDisplayLost are safe from a signal handler.
bool Input(const InputEvent& event);
// A termination request is waiting for the program to act on it: a host cuts
// its waits short.
bool TerminationPending();

// The one line for an output that cannot be written, wherever it is found:
// "quordemo: cannot write PATH: reason" on stderr.
void CannotWrite(const std::string& path, const std::string& reason);
// An output the run was asked to write has failed (disk full, its reader or
// its encoder gone): its CannotWrite line, once per output. The run goes on;
// an exit code 0 becomes 2. Any thread.
void OutputFailed(const char* path, const char* reason);
// Creates (truncates) a file for writing. Opening never waits: a FIFO that
// has no reader fails (ENXIO). Null with errno set.
FILE* CreateOutputFile(const std::string& path);

}  // namespace pc
