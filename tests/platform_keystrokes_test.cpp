// The BIOS keystroke table: what the program reads for a PC key under each
// shift, against the PC's published keystroke codes (scan code high, ASCII
// low), and the key that types a character.
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/keystrokes.h"

namespace {

using keyboard::Keystroke;
using keyboard::Shift;

// Splits a code as the PC tables print it: the low byte goes to the first member, the high byte to
// the second, so 0x1E61 becomes {0x61, 0x1E}. The word 0 becomes two zero bytes, the form that
// stands for no keystroke.
Keystroke W(uint16_t word) {
  return {static_cast<uint8_t>(word & 0xFF), static_cast<uint8_t>(word >> 8)};
}

// Both bytes are compared, which keeps an extended key apart from no key: Alt+a is 0x1E00, with
// ASCII 0 but a scan code, while Ctrl+1 is 0 in both. Ctrl+2 also has ASCII 0 and still counts as
// a keystroke.
TEST(Keystrokes, EachKeyUnderEachShiftGivesItsBiosCode) {
  struct Case {
    const char* name;
    uint8_t key;
    Shift shift;
    uint16_t word;  // 0: the BIOS gives nothing
  } cases[] = {
      {"a", 0x1E, Shift::kNone, 0x1E61},
      {"Shift+a", 0x1E, Shift::kShift, 0x1E41},
      {"Ctrl+a", 0x1E, Shift::kCtrl, 0x1E01},
      {"Alt+a", 0x1E, Shift::kAlt, 0x1E00},
      {"Shift+4 is the dollar", 0x05, Shift::kShift, 0x0524},
      {"Ctrl+2 is NUL", 0x03, Shift::kCtrl, 0x0300},
      {"Ctrl+6", 0x07, Shift::kCtrl, 0x071E},
      {"Ctrl+1: nothing", 0x02, Shift::kCtrl, 0},
      {"Alt+1", 0x02, Shift::kAlt, 0x7800},
      {"Alt+0", 0x0B, Shift::kAlt, 0x8100},
      {"Alt+=", 0x0D, Shift::kAlt, 0x8300},
      {"Ctrl+[ is Esc", 0x1A, Shift::kCtrl, 0x1A1B},
      {"Ctrl+\\", 0x2B, Shift::kCtrl, 0x2B1C},
      {"Ctrl+Enter is line feed", 0x1C, Shift::kCtrl, 0x1C0A},
      {"Ctrl+Backspace is DEL", 0x0E, Shift::kCtrl, 0x0E7F},
      {"Shift+Tab", 0x0F, Shift::kShift, 0x0F00},
      {"F1", 0x3B, Shift::kNone, 0x3B00},
      {"Shift+F1", 0x3B, Shift::kShift, 0x5400},
      {"Ctrl+F10", 0x44, Shift::kCtrl, 0x6700},
      {"Alt+F10", 0x44, Shift::kAlt, 0x7100},
      {"F11 stores a code of its own", 0x57, Shift::kNone, 0x8500},
      {"Ctrl+F12", 0x58, Shift::kCtrl, 0x8A00},
      {"Home", 0x47, Shift::kNone, 0x4700},
      {"Ctrl+Home", 0x47, Shift::kCtrl, 0x7700},
      {"Ctrl+Page Up", 0x49, Shift::kCtrl, 0x8400},
      {"Ctrl+Up: nothing", 0x48, Shift::kCtrl, 0},
      {"Alt+Delete: nothing", 0x53, Shift::kAlt, 0},
      {"keypad minus", 0x4A, Shift::kNone, 0x4A2D},
      {"a lone Shift key", 0x2A, Shift::kNone, 0},
      {"beyond F12", 0x59, Shift::kNone, 0},
      {"no key", 0xFF, Shift::kAlt, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(keyboard::KeystrokeOf(c.key, c.shift), W(c.word)) << c.name;
}

// Where several keys give one character, the expected word fixes which one wins: 27 comes from Esc
// (0x011B), although Ctrl+[ gives 27 as well. ASCII 0 finds no key even though Ctrl+2 yields it,
// and 0x80 lies beyond the characters a key can type.
TEST(Keystrokes, ACharacterIsTypedByTheFirstKeyThatGivesIt) {
  struct Case {
    uint8_t ascii;
    uint16_t word;
  } cases[] = {
      {'a', 0x1E61},
      {'A', 0x1E41},
      {'$', 0x0524},
      {' ', 0x3920},
      {'*', 0x092A},  // Shift+8 before
                      // the keypad's
                      // star
      {'+', 0x0D2B},  // Shift+= before the keypad's plus
      {'-', 0x0C2D},
      {13, 0x1C0D},
      {8, 0x0E08},
      {9, 0x0F09},
      {27, 0x011B},
      {1, 0x1E01},
      {26, 0x2C1A},
      {10, 0x1C0A},
      {127, 0x0E7F},
      {0, 0},
      {0x80, 0},
  };
  // The cast to int makes a failure print the code as a number; a uint8_t would be streamed as a
  // raw character.
  for (const Case& c : cases)
    EXPECT_EQ(keyboard::TypedKeystroke(c.ascii), W(c.word)) << int{c.ascii};
}

// The arguments are Shift, Ctrl and Alt in that order. Each key has one code per shift state, so
// keys held together must come down to a single state.
TEST(Keystrokes, AltOutranksCtrlOutranksShift) {
  EXPECT_EQ(keyboard::ShiftOf(true, true, true), Shift::kAlt);
  EXPECT_EQ(keyboard::ShiftOf(true, true, false), Shift::kCtrl);
  EXPECT_EQ(keyboard::ShiftOf(true, false, false), Shift::kShift);
  EXPECT_EQ(keyboard::ShiftOf(false, false, false), Shift::kNone);
}

}  // namespace
