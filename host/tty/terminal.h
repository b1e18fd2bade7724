// Text mode on a real terminal: the page mirrored to the tty, the keys typed
// there into the BIOS buffer, raw mode, and the tty's modes, colours and
// cursor restored on every way out, signals included.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/terminal/terminal_keys.h"
#include "host/terminal/terminal_screen.h"
#include "platform/host.h"

namespace host {

// The tty itself: raw keys, the mirrored page, and the restoring of its modes
// on every way out (including signals).
class Terminal {
 public:
  // Input from inFd, output to outFd; the size is asked of the tty (80
  // columns when it has none). Output that is no terminal gets plain text.
  Terminal(int inFd, int outFd, ColourDepth depth);
  ~Terminal();
  // The program's standard input and output, in the environment's colours.
  static std::unique_ptr<Terminal> Standard();

  // Whether a person types into it (else the window is the screen).
  bool PersonTypes() const;

  // Raw keys without echo; SIGINT, SIGTERM, SIGHUP and every other signal
  // that would end the process end the program at its next wait; a crash
  // restores the tty first. Process-wide: one Terminal.
  void Start();
  // Modes, colours and cursor as they were. Safe twice.
  void Restore();

  // Waits up to timeoutUs (-1: without limit) for typed bytes and hands the
  // keys to the BIOS buffer. A signal ends the wait early, and so does input
  // on alsoFd (another source of events, the window's), and clockFd becoming
  // readable (a timer armed for the deadline); answers whether there was
  // input on alsoFd.
  bool Poll(int64_t timeoutUs, int alsoFd = -1, int clockFd = -1);
  // The size again (after a resize, or in tests).
  void Resize(int columns, int rows);

  void Show(const pc::TextView& view);
  void Retrace(const pc::Snapshot& snap);
  void Clear();
  void Teletype(const char* text, int length);

 private:
  void Read();
  void Deliver();
  void Send();
  void QuerySize();

  int in_, out_;
  bool outIsTty_;  // a screen to draw on: a tty, and not TERM=dumb
  bool coloured_;
  int columns_ = 80;
  bool inputOpen_ = true;
  bool inputIsTty_ = false;
  bool outputOpen_ = true;
  bool started_ = false;
  TextScreen screen_;
  KeyDecoder keys_;
  std::vector<KeyEvent> events_;
  std::string batch_;
};

}  // namespace host
