// Text mode in a Windows console, as a Linux terminal shows it: the page
// mirrored through the console's virtual-terminal sequences (the same bytes
// as on a tty), the keys from its input records into the BIOS buffer,
// Ctrl-C and Ctrl-Break through its control handler, and its modes put back
// on every way out. Standard streams that are a file or a pipe get the text
// as a record, as on Linux.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/terminal/terminal_keys.h"
#include "host/terminal/terminal_screen.h"
#include "platform/host.h"

namespace host {

class Console {
 public:
  // The program's standard streams. A console made for the program alone
  // that shows a window of its own (a start from Explorer) is not the
  // person's: the program lets it go, and the window is the screen.
  static std::unique_ptr<Console> Standard();
  Console(void* in, void* out);
  ~Console();
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  // Whether a person types into it (else the window is the screen).
  bool PersonTypes() const { return inIsConsole_; }

  // Keys as records, without echo or line editing; Ctrl-C and Ctrl-Break
  // are the PC's Ctrl-Break; the other control events (the console closed)
  // end the program at its next wait. Process-wide: one Console.
  void Start();
  // Modes, colours and cursor as they were. Safe twice.
  void Restore();

  // Waits up to timeoutUs (-1: a slice of a second) for keys and hands them
  // to the BIOS buffer; a Ctrl-C ends the wait early. The other two
  // arguments are the tty's (descriptors a POSIX wait watches too) and are
  // -1 here; answers false.
  bool Poll(int64_t timeoutUs, int alsoFd = -1, int clockFd = -1);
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

  void* in_;
  void* out_;
  bool inIsConsole_;
  bool outIsScreen_;  // a console that takes virtual-terminal sequences
  int columns_ = 80;
  bool inputOpen_ = true;
  bool outputOpen_ = true;
  bool started_ = false;
  TextScreen screen_;
  std::vector<KeyEvent> events_;
  std::string batch_;
  std::wstring wide_;
};

}  // namespace host
