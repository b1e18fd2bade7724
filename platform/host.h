// The one narrow interface between the emulated PC and the machine it runs on.
// The platform calls a Host; a host feeds keys back through keyboard.h and the
// termination request of dos.h. Nothing here names a host library type.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/options.h"

namespace pc {

// What a retrace hands to the host: the visible picture of that moment.
struct Snapshot {
  int mode;              // 0x13 or 0x03
  const uint8_t* frame;  // mode 13h: 64000 bytes of frame memory
  const uint8_t* text;   // mode 03h: 4000 bytes of text memory
  const uint8_t* dac;    // 768 bytes, 6-bit components, index order
  uint32_t retrace;      // number of retraces begun since start
};

// The text page as the console left it after an operation.
struct TextView {
  const uint8_t* cells;  // 4000 bytes: character, attribute
  const uint8_t* dac;    // 768 bytes
  int cursorRow;         // 0..24
  int cursorCol;         // 0..79
  uint32_t scrolls;      // lines scrolled off the top since the mode set (only grows)
  uint32_t modeSets;     // text mode sets so far (a new one clears the page)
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

  // Microseconds since the program started, on this host's clock.
  virtual int64_t Now() = 0;
  // True when Now() follows the machine's monotonic clock.
  virtual bool RealClock() const = 0;
  // Sleeps (never spins) until Now() >= deadline, handling input meanwhile.
  // A virtual clock simply moves to the deadline.
  virtual void WaitUntil(int64_t deadline) = 0;
  // The program blocks for a key with an empty BIOS buffer: return once a key
  // (or a Ctrl-Break, or a termination request) may have arrived.
  virtual void WaitForKey() = 0;
  // Handle pending input without waiting (a KeyPressed poll).
  virtual void Pump() = 0;
  // A key poll found the buffer empty (the headless host uses it as a guard).
  virtual void PolledEmpty() {}
  // Called when retrace number `n` begins, before the host sees its snapshot:
  // the moment scheduled keys enter the buffer.
  virtual void RetraceBegins(uint32_t n) { (void)n; }

  // Display.
  virtual void ModeSet(int mode) = 0;
  virtual void Retrace(const Snapshot& snap) = 0;
  virtual void TextChanged(const TextView& view) = 0;
  // Console text that has no place on the text page (the run-time error line
  // or "^C" while the show is in mode 13h).
  virtual void TeletypeOutput(const char* text, int length) = 0;

  // Sound device. Open answers false when there is no device.
  virtual bool OpenSound(const SoundFormat& format, SoundPull pull, void* user) = 0;
  virtual void CloseSound() = 0;
  virtual void LockSound() = 0;
  virtual void UnlockSound() = 0;

  // Restore everything the host changed on this machine. Runs on every exit
  // path; must be safe to call twice.
  virtual void Shutdown() = 0;
};

// Made by host/: the backend the options ask for. Answers null and prints one
// line when it cannot be made (no display).
std::unique_ptr<Host> CreateHost(const HostOptions& options);

// The host in use. Set once by StartUp (or by a test).
Host& TheHost();
void InstallHost(std::unique_ptr<Host> host);

}  // namespace pc
