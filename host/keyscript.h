// Key scripts for the headless host: comma-separated items KEY, @N:KEY or
// +N:KEY. KEY is one printable character (the comma is written "comma"; "+"
// and "@" are keys too, an item is timed only when digits and ":" follow) or
// a key name: enter esc space backspace tab ctrl-c ctrl-break up down left
// right home end pgup pgdn ins del f1..f12.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace keyscript {

enum class When { kOnWait, kAtRetrace, kAfterPrevious };

struct Item {
  When when;
  uint32_t n;     // retrace number or distance
  uint8_t ascii;  // 0 for an extended key
  uint8_t scan;
  bool isBreak;  // Ctrl-C / Ctrl-Break
};

// Answers false and names the bad item in `error` (its first 40 characters)
// when the script is invalid.
bool Parse(const std::string& script, std::vector<Item>& items, std::string& error);
// "@N:KEY" or "+N:KEY": N is one or more digits.
bool IsTimed(const std::string& item);

}  // namespace keyscript
