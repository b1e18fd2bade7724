// The keys of the window as a PC keyboard gives them to the BIOS: ASCII and
// scan code, 0 and a scan code for extended keys, Ctrl-C and Ctrl-Break as a
// break, and the few keys the host keeps for itself.
#pragma once

#include <SDL.h>

#include <cstdint>

namespace host {

struct WindowKey {
  enum Action {
    kNone,              // not a keystroke (or its character comes as text)
    kStore,             // ascii and scan enter the BIOS buffer
    kBreak,             // Ctrl-C, Ctrl-Break
    kToggleFullscreen,  // Alt+Enter, F11
    kScreenshot,        // F12, Ctrl+F5
    kCaptureSound,      // Ctrl+F6
    kCaptureVideo,      // Ctrl+F7
    kPause,             // Pause, Alt+Pause
    kVolumeUp,          // Ctrl+Plus, Ctrl+Up
    kVolumeDown,        // Ctrl+Minus, Ctrl+Down
  };
  Action action = kNone;
  uint8_t ascii = 0;
  uint8_t scan = 0;
};

// Turns the window's key presses and typed text into keystrokes. Printable
// characters arrive as text (so the desktop's layout applies); everything else
// is taken from the key press. A key press that the PC reads as a Ctrl or Alt
// combination swallows the text the desktop may send after it.
class WindowKeyMapper {
 public:
  WindowKey KeyDown(SDL_Keycode sym, SDL_Scancode code, uint16_t mod);
  // One keystroke per ASCII character of the text; others are dropped.
  // Answers the number written to `out` (at most `max`).
  int Text(const char* utf8, WindowKey* out, int max);

 private:
  bool swallowText_ = false;
  uint8_t keypadScan_ = 0;  // scan code of the keypad key whose character comes next
};

}  // namespace host
