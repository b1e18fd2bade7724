// The keys a Windows console hands over as input records, as PC keystrokes:
// typed characters as a terminal's typed bytes give them, keys that type
// nothing by their scan code and shift, Alt and AltGr, code page 437, and
// records that are no keystroke at all.
#include "host/console/console_keys.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

namespace flag = host::console_flag;
using Keys = std::vector<host::KeyEvent>;

host::KeyEvent K(uint8_t ascii, uint8_t scan) {
  return {ascii, scan, false};
}
const host::KeyEvent kBreak{0, 0, true};

// A key going down: its scan code, the unit it types, the shifts held.
host::ConsoleKey Down(uint16_t scan, char16_t unit, uint32_t controls = 0, uint16_t vk = 0) {
  host::ConsoleKey k;
  k.scan = scan;
  k.unit = unit;
  k.controls = controls;
  k.virtualKey = vk;
  return k;
}

Keys Of(const host::ConsoleKey& key) {
  Keys out;
  host::ConsoleKeystrokes(key, out);
  return out;
}

TEST(ConsoleKeys, RecordsBecomeTheBiosKeystrokes) {
  // Expectations from the PC BIOS's keystroke tables, written out.
  struct Case {
    const char* name;
    host::ConsoleKey key;
    Keys keys;
  } cases[] = {
      {"a", Down(0x1E, u'a'), {K('a', 0x1E)}},
      {"Shift+Y", Down(0x15, u'Y', flag::kShift), {K('Y', 0x15)}},
      {"$", Down(0x05, u'$', flag::kShift), {K('$', 0x05)}},
      {"Enter", Down(0x1C, 13), {K(13, 0x1C)}},
      {"Backspace", Down(0x0E, 8), {K(8, 0x0E)}},
      {"Esc", Down(0x01, 27), {K(27, 0x01)}},
      {"Ctrl+A", Down(0x1E, 1, flag::kLeftCtrl), {K(1, 0x1E)}},
      {"grey Up", Down(0x48, 0, 0x100), {K(0, 0x48)}},
      {"Delete", Down(0x53, 0, 0x100), {K(0, 0x53)}},
      {"F1", Down(0x3B, 0), {K(0, 0x3B)}},
      {"Shift+F1", Down(0x3B, 0, flag::kShift), {K(0, 0x54)}},
      {"Ctrl+F1", Down(0x3B, 0, flag::kRightCtrl), {K(0, 0x5E)}},
      {"Alt+F1", Down(0x3B, 0, flag::kLeftAlt), {K(0, 0x68)}},
      {"Ctrl+Left", Down(0x4B, 0, flag::kLeftCtrl), {K(0, 0x73)}},
      {"F12", Down(0x58, 0), {K(0, 0x86)}},
      {"Alt+X", Down(0x2D, u'x', flag::kLeftAlt), {K(0, 0x2D)}},
      // AltGr is Ctrl with Alt: a German keyboard's AltGr+Q types @, which
      // the US keyboard types with Shift+2.
      {"AltGr+Q", Down(0x10, u'@', flag::kRightAlt | flag::kLeftCtrl), {K('@', 0x03)}},
      // The layout decides the character: a German keyboard's Z is the US Y key.
      {"German Z", Down(0x15, u'z'), {K('z', 0x2C)}},
      {"e acute", Down(0x12, u'\u00E9'), {K(0x82, 0)}},
      {"pound sign", Down(0x04, u'\u00A3', flag::kShift), {K(0x9C, 0)}},
      {"a smiley", Down(0, u'\u263A'), {}},
      {"a character code page 437 has not", Down(0, u'\u20AC'), {}},
      {"half a surrogate pair", Down(0, 0xD83D), {}},
      {"Shift alone", Down(0x2A, 0, flag::kShift, 0x10), {}},
      {"Ctrl-C as a key", Down(0x2E, 3, flag::kLeftCtrl, 'C'), {kBreak}},
      {"Ctrl-Break as a key", Down(0x46, 0, flag::kLeftCtrl, 0x03), {kBreak}},
  };
  for (const Case& c : cases) EXPECT_EQ(Of(c.key), c.keys) << c.name;
}

TEST(ConsoleKeys, ReleasesAreNoKeys) {
  host::ConsoleKey up = Down(0x1E, u'a');
  up.down = false;
  EXPECT_EQ(Of(up), Keys{});
}

TEST(ConsoleKeys, ARepeatCountGivesTheKeyThatOftenWithinABuffersWorth) {
  struct Case {
    uint16_t repeat;
    size_t keys;
  } cases[] = {{0, 1}, {1, 1}, {3, 3}, {1000, 16}};
  for (const Case& c : cases) {
    host::ConsoleKey k = Down(0x39, u' ');
    k.repeat = c.repeat;
    EXPECT_EQ(Of(k), Keys(c.keys, K(' ', 0x39))) << c.repeat;
  }
}

}  // namespace
