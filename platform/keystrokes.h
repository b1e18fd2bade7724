// The BIOS's knowledge of keystrokes: for each key of the PC keyboard, by the
// scan code it sends, the ASCII and scan code the keyboard interrupt stores
// for it with no shift, with Shift, with Ctrl and with Alt. The hosts say
// only which PC key went down under which shift; this table says what the
// program reads for it.
#pragma once

#include <cstdint>

namespace keyboard {

// The keys by the scan code they send, where that differs from what the BIOS
// stores (F11 and F12 store codes of their own) or where a host names a key
// that types no character.
namespace key {
constexpr uint8_t kEsc = 0x01, kMinus = 0x0C, kEquals = 0x0D, kBackspace = 0x0E, kTab = 0x0F;
constexpr uint8_t kEnter = 0x1C, kSpace = 0x39, kF1 = 0x3B, kF10 = 0x44, kF11 = 0x57, kF12 = 0x58;
constexpr uint8_t kHome = 0x47, kUp = 0x48, kPageUp = 0x49, kLeft = 0x4B, kRight = 0x4D;
constexpr uint8_t kEnd = 0x4F, kDown = 0x50, kPageDown = 0x51, kInsert = 0x52, kDelete = 0x53;
// The keypad's keys that type a character (with Num Lock for the digits).
constexpr uint8_t kPadStar = 0x37, kPadMinus = 0x4A, kPadPlus = 0x4E, kPad7 = 0x47, kPad5 = 0x4C;
constexpr uint8_t kPad0 = 0x52, kPadPoint = 0x53, kPadSlash = 0x35;
}  // namespace key

// The shift a key goes down under, as the BIOS ranks them when several are
// held: Alt before Ctrl before Shift.
enum class Shift : uint8_t { kNone, kShift, kCtrl, kAlt };

constexpr Shift ShiftOf(bool shift, bool ctrl, bool alt) {
  return alt ? Shift::kAlt : ctrl ? Shift::kCtrl : shift ? Shift::kShift : Shift::kNone;
}

// What the BIOS stores: ASCII (0 for an extended key) and scan code. A scan
// code of 0 is no keystroke: the BIOS keeps that combination to itself.
struct Keystroke {
  uint8_t ascii = 0;
  uint8_t scan = 0;
  bool Given() const { return scan != 0; }
  bool operator==(const Keystroke&) const = default;
};

// The keystroke of the key that sends `key` under `shift`.
Keystroke KeystrokeOf(uint8_t key, Shift shift);

// The keystroke that types `ascii` on the US keyboard: the first key, by scan
// code, that gives it with no shift, with Shift or with Ctrl. Nothing for a
// character no key types.
Keystroke TypedKeystroke(uint8_t ascii);

}  // namespace keyboard
