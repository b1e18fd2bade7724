#include "host/console/console_keys.h"

#include <algorithm>

#include "host/terminal/cp437.h"
#include "platform/keystrokes.h"

namespace host {
namespace {

// A repeat count is a held key; more than a buffer's worth is never read.
constexpr int kMostRepeats = 16;
// Ctrl-C, and the key code of Ctrl-Break when the console hands it over as
// a key.
constexpr char16_t kCtrlC = 3;
constexpr uint16_t kVirtualCancel = 0x03;

bool Typed(const ConsoleKey& key, KeyEvent& event) {
  namespace flag = console_flag;
  const uint32_t c = key.controls;
  const bool alt = (c & (flag::kLeftAlt | flag::kRightAlt)) != 0;
  const bool ctrl = (c & (flag::kLeftCtrl | flag::kRightCtrl)) != 0;
  const char16_t u = key.unit;
  if (u == kCtrlC || key.virtualKey == kVirtualCancel) {
    event = {0, 0, true};
    return true;
  }
  // Alt with a key (not AltGr, which is Ctrl with Alt and types its
  // character): the BIOS's Alt keystroke of the key.
  if (alt && !ctrl) {
    keyboard::Keystroke k =
        keyboard::KeystrokeOf(static_cast<uint8_t>(key.scan), keyboard::Shift::kAlt);
    if (key.scan > 0xFF || !k.Given()) return false;
    event = {k.ascii, k.scan, false};
    return true;
  }
  if (u == 0) {
    // A key that types nothing: the PC key of its scan code (the console
    // gives the grey keys the scan codes of their keypad twins, as the PC's
    // BIOS reads them).
    if (key.scan > 0xFF) return false;
    keyboard::Keystroke k = keyboard::KeystrokeOf(
        static_cast<uint8_t>(key.scan), keyboard::ShiftOf((c & flag::kShift) != 0, ctrl, false));
    if (!k.Given()) return false;
    event = {k.ascii, k.scan, false};
    return true;
  }
  if (u < 0x80) {
    keyboard::Keystroke k = keyboard::TypedKeystroke(static_cast<uint8_t>(u));
    if (!k.Given()) return false;
    event = {k.ascii, k.scan, false};
    return true;
  }
  // Half of a pair of surrogates is no character of code page 437.
  if (u >= 0xD800 && u <= 0xDFFF) return false;
  int code = UnicodeToCp437(u);
  // Only the code page's upper half: a typed smiley is no control key.
  if (code < 0x80) return false;
  event = {static_cast<uint8_t>(code), 0, false};
  return true;
}

}  // namespace

void ConsoleKeystrokes(const ConsoleKey& key, std::vector<KeyEvent>& out) {
  if (!key.down) return;
  KeyEvent event{};
  if (!Typed(key, event)) return;
  int times = std::clamp<int>(key.repeat, 1, kMostRepeats);
  for (int i = 0; i < times; i++) out.push_back(event);
}

}  // namespace host
