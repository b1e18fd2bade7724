// The keys a Windows console hands over (its input records) as PC
// keystrokes. Plain C++, without windows.h: the fields are the record's,
// the flags the console's own values.
#pragma once

#include <cstdint>
#include <vector>

#include "host/terminal/terminal_keys.h"

namespace host {

// One KEY_EVENT_RECORD.
struct ConsoleKey {
  bool down = true;
  uint16_t repeat = 1;
  uint16_t virtualKey = 0;
  uint16_t scan = 0;  // the PC keyboard's scan code of the key
  char16_t unit = 0;  // the UTF-16 unit it types, 0 for none
  uint32_t controls = 0;
};

// dwControlKeyState's flags (wincon.h).
namespace console_flag {
constexpr uint32_t kRightAlt = 0x0001, kLeftAlt = 0x0002, kRightCtrl = 0x0004, kLeftCtrl = 0x0008,
                   kShift = 0x0010;
}  // namespace console_flag

// A key that types a character gives it as a terminal's typed byte does
// (the desktop's layout decides the character; the US key that types it
// gives the scan code; code page 437's upper half by its code); a key that
// types nothing (cursor, editing and function keys) is the PC key of its
// scan code under its shift; Alt with a key is the BIOS's Alt keystroke of
// that key (AltGr, which the console reports as Ctrl with Alt, types its
// character). Releases, lone shifts and what code page 437 has not are
// dropped; a repeat count gives the key that often.
void ConsoleKeystrokes(const ConsoleKey& key, std::vector<KeyEvent>& out);

}  // namespace host
