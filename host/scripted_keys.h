// The keys of a --keys script, entered into the BIOS buffer at the retraces
// the script names, as a person's keys would arrive. Shared by the hosts that
// can run on the virtual clock (headless, and the web page's test hook).
#pragma once

#include <cstdint>
#include <vector>

#include "host/keyscript.h"

namespace host {

class ScriptedKeys {
 public:
  // The script as the option parser read it; an empty one has no keys.
  explicit ScriptedKeys(const std::vector<keyscript::Item>& items) : items_(items) {}

  // Retrace n begins: every key due by then enters the buffer.
  void RetraceBegins(uint32_t n);
  // The last retrace begun.
  uint32_t Retrace() const { return retrace_; }
  // The program blocks for a key. Enters the next key at once when it is a
  // plain one or already due (or, with the script used up, a Ctrl-Break) and
  // answers 0; otherwise answers the retrace at which it is due, one that has
  // not begun yet.
  uint32_t WaitForKey();
  // A key poll found the buffer empty: a script used up while the program
  // keeps polling would poll for ever on the virtual clock, so after a while
  // the run ends the Ctrl-Break way.
  void PolledEmpty();

 private:
  uint32_t DueAt(const keyscript::Item& item) const;
  void Enter(const keyscript::Item& item, uint32_t n);
  void EndScript(const char* why);

  std::vector<keyscript::Item> items_;
  size_t next_ = 0;
  uint32_t lastEntered_ = 0;
  uint32_t idleSince_ = 0;
  uint32_t retrace_ = 0;
};

}  // namespace host
