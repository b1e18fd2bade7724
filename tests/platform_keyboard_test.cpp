#include <gtest/gtest.h>

#include <vector>

#include "host/keyscript.h"
#include "tests/support/machine.h"

namespace {

TEST(Keyboard, BufferHoldsFifteenKeystrokes) {
  ResetPc();
  for (int i = 0; i < 15; i++) EXPECT_TRUE(keyboard::StoreKey('a' + i, 0x1E));
  EXPECT_FALSE(keyboard::StoreKey('z', 0x2C));  // dropped, as the BIOS drops it
  EXPECT_EQ(keyboard::Waiting(), 15);
  for (int i = 0; i < 15; i++) EXPECT_EQ(keyboard::ReadKey(), 'a' + i);
  EXPECT_FALSE(keyboard::KeyPressed());
  // The ring goes round.
  for (int round = 0; round < 40; round++) {
    keyboard::StoreKey('x', 0x2D);
    EXPECT_EQ(keyboard::ReadKey(), 'x');
  }
}

TEST(Keyboard, ExtendedKeyReadsAsZeroThenScanCode) {
  ResetPc();
  keyboard::StoreKey(0, keyboard::scan::kUp);
  keyboard::StoreKey('q', 0x10);
  EXPECT_TRUE(keyboard::KeyPressed());
  EXPECT_EQ(keyboard::ReadKey(), 0);
  EXPECT_TRUE(keyboard::KeyPressed());  // the second byte is still waiting
  EXPECT_EQ(keyboard::ReadKey(), keyboard::scan::kUp);
  EXPECT_EQ(keyboard::ReadKey(), 'q');
}

TEST(Keyboard, CtrlBreakIsActedOnAtTheNextRead) {
  ResetPc();
  keyboard::StoreKey('a', 0x1E);
  keyboard::SignalBreak();
  EXPECT_TRUE(keyboard::BreakPending());
  // A key test sees the empty keystroke the BIOS leaves and ends nothing.
  EXPECT_EQ(ExitCodeOf([] { EXPECT_TRUE(keyboard::KeyPressed()); }), -1);
  EXPECT_EQ(keyboard::Waiting(), 1);
  EXPECT_EQ(ExitCodeOf([] { keyboard::ReadKey(); }), 255);
  std::string shown;
  for (int i = 0; i < 4; i++) shown += static_cast<char>(vga::TextMemory()[i * 2]);
  EXPECT_EQ(shown, "^C  ");
  EXPECT_EQ(console::WhereY(), 2);  // the line was ended
}

TEST(Keyboard, ScriptFeedsPlainKeysWhenTheProgramWaits) {
  ResetPc("a,enter,f1");
  EXPECT_FALSE(keyboard::KeyPressed());  // a poll feeds nothing
  EXPECT_EQ(keyboard::ReadKey(), 'a');
  EXPECT_EQ(keyboard::ReadKey(), 13);
  EXPECT_EQ(keyboard::ReadKey(), 0);
  EXPECT_EQ(keyboard::ReadKey(), keyboard::scan::kF1);
  // Used up: the run ends the Ctrl-Break way.
  EXPECT_EQ(ExitCodeOf([] { keyboard::ReadKey(); }), 255);
}

TEST(Keyboard, TimedKeysEnterAtTheirRetrace) {
  ResetPc("@5:x,+3:y");
  for (int i = 0; i < 4; i++) retrace::WaitForBit(false), retrace::WaitForBit(true);
  EXPECT_FALSE(keyboard::KeyPressed());
  retrace::WaitForBit(false);
  retrace::WaitForBit(true);
  EXPECT_EQ(retrace::Count(), 5u);
  EXPECT_TRUE(keyboard::KeyPressed());
  EXPECT_EQ(keyboard::ReadKey(), 'x');
  // A blocking read jumps the virtual clock to the next scheduled key.
  EXPECT_EQ(keyboard::ReadKey(), 'y');
  EXPECT_EQ(retrace::Count(), 8u);
}

TEST(KeyScript, ParsesItemsAndNamesBadOnes) {
  std::vector<keyscript::Item> items;
  std::string error;
  ASSERT_TRUE(keyscript::Parse("y,comma,@120:esc,+5:f12,ctrl-c,space", items, error));
  ASSERT_EQ(items.size(), 6u);
  EXPECT_EQ(items[0].ascii, 'y');
  EXPECT_EQ(items[0].scan, 0x15);
  EXPECT_EQ(items[1].ascii, ',');
  EXPECT_EQ(items[2].when, keyscript::When::kAtRetrace);
  EXPECT_EQ(items[2].n, 120u);
  EXPECT_EQ(items[2].ascii, 27);
  EXPECT_EQ(items[3].when, keyscript::When::kAfterPrevious);
  EXPECT_EQ(items[3].scan, keyboard::scan::kF12);
  EXPECT_TRUE(items[4].isBreak);
  EXPECT_EQ(items[5].ascii, ' ');
  for (const char* bad : {"ab", "y,,n", "@x:esc", "@5esc", "f13", "+:a", "@5:"}) {
    EXPECT_FALSE(keyscript::Parse(bad, items, error)) << bad;
    EXPECT_FALSE(error.empty());
  }
}

// "+" and "@" are keys of their own; digits and ":" after them make a
// timed item.
TEST(KeyScript, PlusAndAtAreKeysUnlessTimed) {
  struct Case {
    const char* item;
    keyscript::When when;
    uint32_t n;
    uint8_t ascii;
  } cases[] = {
      {"+", keyscript::When::kOnWait, 0, '+'},
      {"@", keyscript::When::kOnWait, 0, '@'},
      {":", keyscript::When::kOnWait, 0, ':'},
      {"+1:+", keyscript::When::kAfterPrevious, 1, '+'},
      {"@12:@", keyscript::When::kAtRetrace, 12, '@'},
      {"+0::", keyscript::When::kAfterPrevious, 0, ':'},
  };
  for (const Case& c : cases) {
    std::vector<keyscript::Item> items;
    std::string error;
    ASSERT_TRUE(keyscript::Parse(c.item, items, error)) << c.item << ": " << error;
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].when, c.when) << c.item;
    EXPECT_EQ(items[0].n, c.n) << c.item;
    EXPECT_EQ(items[0].ascii, c.ascii) << c.item;
  }
  // A bad item is quoted by its first 40 characters.
  std::vector<keyscript::Item> items;
  std::string error;
  EXPECT_FALSE(keyscript::Parse("n," + std::string(100, 'q'), items, error));
  EXPECT_EQ(error, std::string(40, 'q') + "...");
}

}  // namespace
