// The keys of a --keys script, entered into the BIOS buffer at the retraces
// the script names, as a person's keys would arrive. Shared by the hosts that
// can run on the virtual clock (headless, and the web page's test hook).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/keyscript.h"

namespace host {

class ScriptedKeys {
 public:
  // The script was checked by the option parser; an empty one has no keys.
  explicit ScriptedKeys(const std::string& script);

  // Retrace n begins: every key due by then enters the buffer.
  void RetraceBegins(uint32_t n);
  // The program blocks for a key. Enters an on-wait key at once (or, with the
  // script used up, a Ctrl-Break) and answers 0; otherwise answers the retrace
  // at which the next key is due, always one that has not begun yet.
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
};

}  // namespace host
