// The page's key events as the keystrokes a PC keyboard gives the BIOS.
#include <gtest/gtest.h>

#include "host/web/dom_keys.h"

namespace {

using host::DomKey;
using host::TranslateDomKey;
using host::WebKey;

// Checks the translation of browser input into PC keystrokes, by table. Each row of the first
// table sends one key event through TranslateDomKey and compares the action, and for a stored key
// also the ASCII and scan codes. The second table sends typed text through TranslateTypedText and
// takes its expected result from TranslateDomKey, so it relies on the first table for the actual
// codes. The remaining tests cover text that must give no keystroke and the key that stands for a
// tap.
struct Case {
  const char* what;
  // Filled in the order code, key, then the flags ctrl, shift, alt and AltGr; a row leaves out
  // trailing flags it doesn't set. The capital A row needs an explicit false for ctrl to reach
  // shift.
  DomKey key;
  WebKey::Action action;
  // An ASCII code of 0 marks a key known by its scan code alone: F1 is 0 with 0x3B, and with shift
  // 0 with 0x54. Rows whose action isn't kStore hold 0, 0 as filler.
  uint8_t ascii, scan;
};

// Events as chromium reports them; the keystrokes as INT 16h function 0
// hands them out on a US keyboard.
const Case kCases[] = {
    {"letter", {"KeyA", "a"}, WebKey::kStore, 'a', 0x1E},
    {"capital", {"KeyA", "A", false, true}, WebKey::kStore, 'A', 0x1E},
    {"shifted digit", {"Digit1", "!", false, true}, WebKey::kStore, '!', 0x02},
    {"dollar for the base address", {"Digit4", "$", false, true}, WebKey::kStore, '$', 0x05},
    {"space", {"Space", " "}, WebKey::kStore, ' ', 0x39},
    {"enter", {"Enter", "Enter"}, WebKey::kStore, 13, 0x1C},
    {"keypad enter", {"NumpadEnter", "Enter"}, WebKey::kStore, 13, 0x1C},
    {"ctrl enter", {"Enter", "Enter", true}, WebKey::kStore, 10, 0x1C},
    {"escape", {"Escape", "Escape"}, WebKey::kStore, 27, 0x01},
    {"backspace", {"Backspace", "Backspace"}, WebKey::kStore, 8, 0x0E},
    {"tab", {"Tab", "Tab"}, WebKey::kStore, 9, 0x0F},
    {"shift tab", {"Tab", "Tab", false, true}, WebKey::kStore, 0, 0x0F},
    {"F1", {"F1", "F1"}, WebKey::kStore, 0, 0x3B},
    {"F10", {"F10", "F10"}, WebKey::kStore, 0, 0x44},
    {"shift F1", {"F1", "F1", false, true}, WebKey::kStore, 0, 0x54},
    {"ctrl F1", {"F1", "F1", true}, WebKey::kStore, 0, 0x5E},
    {"alt F1", {"F1", "F1", false, false, true}, WebKey::kStore, 0, 0x68},
    {"arrow", {"ArrowUp", "ArrowUp"}, WebKey::kStore, 0, 0x48},
    {"keypad arrow, num lock off", {"Numpad8", "ArrowUp"}, WebKey::kStore, 0, 0x48},
    {"keypad digit, num lock on", {"Numpad8", "8"}, WebKey::kStore, '8', 0x48},
    {"keypad star", {"NumpadMultiply", "*"}, WebKey::kStore, '*', 0x37},
    {"ctrl home", {"Home", "Home", true}, WebKey::kStore, 0, 0x77},
    {"ctrl up: the BIOS keeps it", {"ArrowUp", "ArrowUp", true}, WebKey::kNone, 0, 0},
    {"ctrl A", {"KeyA", "a", true}, WebKey::kStore, 1, 0x1E},
    {"ctrl [", {"BracketLeft", "[", true}, WebKey::kStore, 27, 0x1A},
    {"ctrl 2", {"Digit2", "2", true}, WebKey::kStore, 0, 0x03},
    {"alt X", {"KeyX", "x", false, false, true}, WebKey::kStore, 0, 0x2D},
    {"alt 1", {"Digit1", "1", false, false, true}, WebKey::kStore, 0, 0x78},
    {"alt 0", {"Digit0", "0", false, false, true}, WebKey::kStore, 0, 0x81},
    {"AltGr types its character",
     {"KeyQ", "@", true, false, true, true},
     WebKey::kStore,
     '@',
     0x03},
    {"ctrl C", {"KeyC", "c", true}, WebKey::kBreak, 0, 0},
    {"ctrl C, shifted", {"KeyC", "C", true, true}, WebKey::kBreak, 0, 0},
    {"ctrl pause", {"Pause", "Cancel", true}, WebKey::kBreak, 0, 0},
    {"pause alone", {"Pause", "Pause"}, WebKey::kNone, 0, 0},
    {"F11", {"F11", "F11"}, WebKey::kToggleFullscreen, 0, 0},
    {"alt enter", {"Enter", "Enter", false, false, true}, WebKey::kToggleFullscreen, 0, 0},
    {"F12 stays the browser's", {"F12", "F12"}, WebKey::kNone, 0, 0},
    {"a lone shift", {"ShiftLeft", "Shift", false, true}, WebKey::kNone, 0, 0},
    {"not ASCII", {"Quote", "\xC3\xA9"}, WebKey::kNone, 0, 0},
    {"dead key", {"BracketLeft", "Dead"}, WebKey::kNone, 0, 0},
    {"ctrl alt delete", {"Delete", "Delete", true, false, true}, WebKey::kNone, 0, 0},
};

TEST(WebKeys, DomEventsGiveThePcKeystrokes) {
  for (const Case& c : kCases) {
    WebKey k = TranslateDomKey(c.key);
    EXPECT_EQ(k.action, c.action) << c.what;
    // The codes have a meaning only for a stored key, so for a break, a fullscreen toggle or no
    // action they are left unchecked.
    if (c.action == WebKey::kStore) {
      EXPECT_EQ(k.ascii, c.ascii) << c.what;
      EXPECT_EQ(k.scan, c.scan) << c.what;
    }
  }
}

// What a phone's keyboard types into the text field, beside the key event a
// hardware keyboard gives for the same key: the same keystroke.
struct TypedCase {
  const char* typed;
  DomKey sameKey;
};
// Both line ends stand beside Enter, so "\n" must give 13 with scan code 0x1C, not the 10 that the
// first table expects of ctrl with Enter.
const TypedCase kTyped[] = {
    {"n", {"KeyN", "n"}},
    {"Y", {"KeyY", "Y", false, true}},
    {"7", {"Digit7", "7"}},
    {"$", {"Digit4", "$", false, true}},
    {" ", {"Space", " "}},
    {",", {"Comma", ","}},
    {"\n", {"Enter", "Enter"}},
    {"\r", {"Enter", "Enter"}},
    {"\b", {"Backspace", "Backspace"}},
};

TEST(WebKeys, TypedTextGivesTheKeystrokesOfTheSameKeys) {
  for (const TypedCase& c : kTyped) {
    WebKey typed = host::TranslateTypedText(c.typed);
    WebKey key = TranslateDomKey(c.sameKey);
    // Guards the expected side: if the hardware key itself stored nothing, comparing the codes
    // below would prove nothing, so the test stops here.
    ASSERT_EQ(key.action, WebKey::kStore) << c.typed;
    EXPECT_EQ(typed.action, WebKey::kStore) << c.typed;
    EXPECT_EQ(typed.ascii, key.ascii) << c.typed;
    EXPECT_EQ(typed.scan, key.scan) << c.typed;
  }
}

TEST(WebKeys, TypedTextAUsKeyboardCannotTypeIsNothing) {
  // Characters outside ASCII in two and four UTF-8 bytes, a control character, two characters at
  // once and no text. Escape is refused here although the Escape key event stores 27.
  for (const char* typed : {"\xC3\xA9", "\xF0\x9F\x98\x80", "\x1B", "ab", ""}) {
    EXPECT_EQ(host::TranslateTypedText(typed).action, WebKey::kNone) << typed;
  }
}

TEST(WebKeys, ATapIsAnExtendedKeyThatNoQuestionTakes) {
  WebKey tap = host::TapKey();
  EXPECT_EQ(tap.action, WebKey::kStore);
  // The line editor drops an extended key whole, and the dialog's questions
  // read the scan code as a character: it must be none of their answers.
  EXPECT_EQ(tap.ascii, 0);
  // The scan code is compared with the character codes themselves: a scan code of 0x31 would read
  // as '1', and 0x1B as Escape. The cast gives both sides the same unsigned type.
  for (char answer : {'Y', 'N', 'y', 'n', '1', '2', '3', '4', '5', '6', '7', '8', '9', '\x1b'})
    EXPECT_NE(tap.scan, static_cast<uint8_t>(answer));
}

}  // namespace
