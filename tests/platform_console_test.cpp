/*
 * Writes through the console calls and reads the result back from text page memory, so the cursor
 * position and the stored cells are checked against each other. The page, the cursor and the
 * scripted keys are shared state, so ResetPc comes before each use of them; its argument is the
 * key script that ReadLn consumes.
 */
#include <gtest/gtest.h>

#include "tests/support/machine.h"

namespace {

// A cell is two bytes, character first, so row 1 starts at byte 160. Rows count from 0 here but
// from 1 in WhereY and GotoXY. Trailing blanks are cut, so written spaces and untouched cells look
// alike.
std::string Row(int r) {
  std::string s;
  for (int c = 0; c < 80; c++) s += static_cast<char>(vga::TextMemory()[(r * 80 + c) * 2]);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

TEST(Console, WritesAtTheCursorAndEndsLines) {
  ResetPc();
  console::Write("Hello");
  console::WriteLn(", world");
  console::WriteLn();
  console::Write("x");
  EXPECT_EQ(Row(0), "Hello, world");
  EXPECT_EQ(Row(1), "");
  EXPECT_EQ(Row(2), "x");
  EXPECT_EQ(console::WhereX(), 2);
  EXPECT_EQ(console::WhereY(), 3);
  EXPECT_EQ(vga::TextMemory()[1], 0x07);
}

TEST(Console, WrapsAtColumn80AndScrollsAtTheBottom) {
  ResetPc();
  for (int i = 0; i < 25; i++) console::WriteLn("line " + std::to_string(i));
  // 25 line ends from row 0: the page scrolled once.
  EXPECT_EQ(Row(0), "line 1");
  EXPECT_EQ(Row(23), "line 24");
  EXPECT_EQ(Row(24), "");
  EXPECT_EQ(console::Scrolls(), 1u);
  // Eighty characters fill the bottom row and the 81st needs a new one, which scrolls the full row
  // up to row 23.
  console::Write(std::string(81, 'a'));
  EXPECT_EQ(Row(24), "a");
  EXPECT_EQ(Row(23), std::string(80, 'a'));
}

TEST(Console, LineInputEditing) {
  struct Case {
    const char* keys;
    const char* line;
    const char* shown;
  } cases[] = {
      {"1,2,3,enter", "123", "123"},
      {"1,2,backspace,3,enter", "13", "13"},
      {"1,2,esc,4,enter", "4", "4"},
      {"backspace,enter", "", ""},
      {"left,a,enter", "a", "a"},  // extended keys are ignored
      // Control characters are kept and shown as their glyphs.
      {"1,tab,2,enter", "1\t2", "1\t2"},
  };
  for (const Case& c : cases) {
    ResetPc(c.keys);
    console::Write("> ");
    EXPECT_EQ(console::ReadLn(), c.line) << c.keys;
    // Row cuts trailing blanks, so the expected text is cut too: an empty input leaves ">" rather
    // than "> ".
    std::string shown = std::string("> ") + c.shown;
    while (shown.back() == ' ') shown.pop_back();
    EXPECT_EQ(Row(0), shown) << c.keys;
    EXPECT_EQ(console::WhereY(), 2) << c.keys;
    EXPECT_EQ(console::WhereX(), 1) << c.keys;
  }
}

TEST(Console, LineInputStopsAt126Characters) {
  std::string keys;
  for (int i = 0; i < 130; i++) keys += "x,";
  ResetPc(keys + "enter");
  EXPECT_EQ(console::ReadLn(), std::string(126, 'x'));
}

TEST(Console, UpCaseAndGotoXY) {
  EXPECT_EQ(console::UpCase('y'), 'Y');
  EXPECT_EQ(console::UpCase('Y'), 'Y');
  EXPECT_EQ(console::UpCase('1'), '1');
  // '{' directly follows 'z', so this catches a letter range that reaches one too far.
  EXPECT_EQ(console::UpCase('{'), '{');
  ResetPc();
  console::GotoXY(1, 24);
  EXPECT_EQ(console::WhereX(), 1);
  EXPECT_EQ(console::WhereY(), 24);
  console::Write("!");
  EXPECT_EQ(Row(23), "!");
}

}  // namespace
