/*
 * Checks the packed end-screen stream in two ways: by what it draws on a text page, and by the
 * command-line tool that makes it. The drawing tests get a grid of cells from DrawEndScreen, which
 * decodes the stream afresh at each call, and assert on characters and attributes by column and
 * row. The tool tests run the endscreen program on files in a scratch directory and compare its
 * output or its complaint. Between them they tie three things together: the text source, the
 * committed bytes and the picture on the page.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "resources/crunched_screen.h"
#include "resources/end_screen_data.h"
#include "tests/support/child_process.h"
#include "tests/support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;

// In a cell that was not written, character and attribute are both 0, taken from the zero-filled
// page, so they mean something only when written is true.
struct TextCell {
  bool written;
  uint8_t character;
  uint8_t attribute;
};

// The end screen as DrawCrunchedScreen leaves it. Drawn on two pages filled
// differently: a written cell is the same on both.
struct EndScreen {
  // Indexed row first, while At takes the column first; go through At to keep the two from being
  // swapped.
  std::array<std::array<TextCell, 80>, 25> cells;
  const TextCell& At(int column, int row) const { return cells[row][column]; }
};

EndScreen DrawEndScreen() {
  std::vector<uint8_t> low(kCrunchedPageBytes, 0x00);
  std::vector<uint8_t> high(kCrunchedPageBytes, 0xFF);
  DrawCrunchedScreen(EndScreenData, low.data(), EndScreenLength);
  DrawCrunchedScreen(EndScreenData, high.data(), EndScreenLength);
  EndScreen screen;
  for (int row = 0; row < 25; ++row) {
    for (int column = 0; column < 80; ++column) {
      // A row is 160 bytes, a character byte and then an attribute byte for each of 80 columns:
      // column 79 of row 22 starts at 22 * 160 + 158 = 3678.
      size_t at = row * 160 + column * 2;
      // One page alone could not tell a drawn 0 from an untouched byte. An untouched byte stays
      // 0x00 on one page and 0xFF on the other, so it differs; both bytes of the cell must agree
      // for it to count as written.
      bool written = low[at] == high[at] && low[at + 1] == high[at + 1];
      screen.cells[row][column] = {written, low[at], low[at + 1]};
    }
  }
  return screen;
}

constexpr uint8_t kCyan = 0x03;
// The blink bit 0x80 over dark grey, 0x08.
constexpr uint8_t kBlinkingDarkGrey = 0x88;
constexpr uint8_t kYellow = 0x0E;
constexpr uint8_t kWhite = 0x0F;
constexpr uint8_t kLightGrey = 0x07;
constexpr uint8_t kDarkGrey = 0x08;

// The full block and the four half blocks of code page 437; the three shaded blocks are kept apart
// in IsShade because the banner gives them another colour.
bool IsBlock(uint8_t c) {
  return c == 0xDB || c == 0xDC || c == 0xDF || c == 0xDD || c == 0xDE;
}
bool IsShade(uint8_t c) {
  return c == 0xB0 || c == 0xB1 || c == 0xB2;
}

TEST(EndScreen, WritesEveryCellOfRows0To22AndNothingBelow) {
  EndScreen screen = DrawEndScreen();
  for (int row = 0; row < 25; ++row) {
    for (int column = 0; column < 80; ++column) {
      // Compares both ways: a gap in rows 0 to 22 fails, and so does a cell drawn in row 23 or 24.
      EXPECT_EQ(screen.At(column, row).written, row <= 22) << "column " << column << " row " << row;
    }
  }
}

// The second drawing starts from a page that already holds the screen, so a result that depended
// on what was there before would show.
TEST(EndScreen, IsTheSameWhenDrawnTwice) {
  std::vector<uint8_t> once(kCrunchedPageBytes, 0x00);
  DrawCrunchedScreen(EndScreenData, once.data(), EndScreenLength);
  std::vector<uint8_t> twice = once;
  DrawCrunchedScreen(EndScreenData, twice.data(), EndScreenLength);
  EXPECT_EQ(once, twice);
}

TEST(EndScreen, OnlyTheHiddenMessageAndArrowOfRow12Blink) {
  EndScreen screen = DrawEndScreen();
  std::string row12;
  for (int row = 0; row < 25; ++row) {
    for (int column = 0; column < 80; ++column) {
      const TextCell& cell = screen.At(column, row);
      if (!cell.written || !(cell.attribute & 0x80)) continue;
      EXPECT_EQ(row, 12) << "blinking cell at column " << column;
      EXPECT_EQ(cell.attribute, kBlinkingDarkGrey) << "column " << column << " row " << row;
      // A stray blinking cell in another row has already failed above; keeping it out of the
      // string leaves the arrow check meaningful.
      if (row == 12) row12 += static_cast<char>(cell.character);
    }
  }
  // The arrow leads in from the left, then the message follows.
  EXPECT_EQ(row12.rfind("<--", 0), 0u) << row12;
  // The arrow takes three characters, so at least eight more must follow it.
  EXPECT_GT(row12.size(), 10u) << row12;
}

TEST(EndScreen, CyanDoubleLineFrameAroundRows0To22) {
  EndScreen screen = DrawEndScreen();
  struct Corner {
    int column, row;
    uint8_t character;
  };
  // The corners are checked apart because the loops below leave them out: rows run from 1 to 21
  // and columns from 1 to 78.
  for (Corner c :
       {Corner{0, 0, 0xC9}, Corner{79, 0, 0xBB}, Corner{0, 22, 0xC8}, Corner{79, 22, 0xBC}}) {
    EXPECT_EQ(screen.At(c.column, c.row).character, c.character) << c.column << "," << c.row;
    EXPECT_EQ(screen.At(c.column, c.row).attribute, kCyan) << c.column << "," << c.row;
  }
  for (int row = 1; row <= 21; ++row) {
    for (int column : {0, 79}) {
      EXPECT_EQ(screen.At(column, row).character, 0xBA) << column << "," << row;
      EXPECT_EQ(screen.At(column, row).attribute, kCyan) << column << "," << row;
    }
  }
  for (int column = 1; column <= 78; ++column) {
    EXPECT_EQ(screen.At(column, 0).character, 0xCD) << column;
    EXPECT_EQ(screen.At(column, 0).attribute, kCyan) << column;
    // The bottom line is cyan but where the banner's yellow frame stands on it.
    const TextCell& bottom = screen.At(column, 22);
    bool line = bottom.character == 0xCD && bottom.attribute == kCyan;
    // 0xCF is the double line with a single line rising from it, the foot of the banner's frame.
    bool junction = bottom.character == 0xCF && bottom.attribute == kYellow;
    EXPECT_TRUE(line || junction) << column;
  }
}

TEST(EndScreen, BannerOfBlockLettersInAYellowFrameOnRows19To21) {
  EndScreen screen = DrawEndScreen();
  for (int row = 19; row <= 21; ++row) {
    // The starting values lie outside columns 1 to 78, so they also mean "not seen yet":
    // lastLetter below 0 says that the scan is still left of the letters.
    int firstLetter = 80, lastLetter = -1, leftFrame = -1, rightFrame = 80, shade = 0;
    for (int column = 1; column <= 78; ++column) {
      const TextCell& cell = screen.At(column, row);
      if (IsBlock(cell.character)) {
        EXPECT_TRUE(cell.attribute == kWhite || cell.attribute == kLightGrey) << column;
        firstLetter = std::min(firstLetter, column);
        lastLetter = std::max(lastLetter, column);
      } else if (cell.character == 0xB3) {
        EXPECT_EQ(cell.attribute, kYellow) << column;
        if (lastLetter < 0) leftFrame = column;
        // Takes the first bar after a letter. A bar amid the letters, say at column 40 with a
        // letter at 41, leaves rightFrame at 40 and lastLetter at 41 or more, and the comparison
        // after the loop fails.
        if (lastLetter >= 0 && rightFrame == 80) rightFrame = column;
      } else if (IsShade(cell.character)) {
        EXPECT_EQ(cell.attribute, kDarkGrey) << column;
        ++shade;
      }
    }
    EXPECT_GE(lastLetter, 0) << "row " << row << " has no letters";
    EXPECT_LT(leftFrame, firstLetter) << "row " << row;
    EXPECT_GT(rightFrame, lastLetter) << "row " << row;
    EXPECT_GT(shade, 0) << "row " << row;
  }
  // Above and below the letters: the yellow frame's top edge and feet.
  for (int column = 1; column <= 78; ++column) {
    // The bars of the middle row give the columns of the frame's sides; each must meet a corner in
    // row 18 and a foot in row 22.
    if (screen.At(column, 20).character != 0xB3) continue;
    EXPECT_TRUE(screen.At(column, 18).character == 0xDA || screen.At(column, 18).character == 0xBF)
        << column;
    EXPECT_EQ(screen.At(column, 22).character, 0xCF) << column;
  }
}

// --- the tool that makes the data ---

std::string ReadFile(const fs::path& path) {
  // Binary, so that comparisons are byte for byte. A file that cannot be opened reads as an empty
  // string.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

void WriteFile(const fs::path& path, const std::string& data) {
  // The stream is flushed and closed on return, so a tool started afterwards reads the whole file.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << data;
}

class EndScreenTool : public testing::Test {
 protected:
  // Runs the tool; its standard error lands in stderr.txt of the scratch
  // directory.
  int Run(const std::vector<std::string>& args) {
    ProgramRun run = RunProgram(std::string(QUOR_TOOLS_DIR) + "/endscreen", args, ".");
    // Each run replaces the text of the one before; read it before calling Run again.
    WriteFile(dir_ / "stderr.txt", run.err);
    return run.exitCode;
  }

  fs::path Source() const { return fs::path(QUOR_SOURCE_DIR) / "data" / "endscreen.txt"; }

  // Must stay declared before dir_, whose initialiser reads its path: members are initialised in
  // the order of declaration.
  ScratchDir scratch_;
  fs::path dir_ = scratch_.path;
};

TEST_F(EndScreenTool, CommittedDataIsWhatTheToolMakesNow) {
  fs::path made = dir_ / "end_screen_data.cpp";
  ASSERT_EQ(Run({"encode", Source(), made}), 0) << ReadFile(dir_ / "stderr.txt");
  EXPECT_EQ(ReadFile(made),
            ReadFile(fs::path(QUOR_SOURCE_DIR) / "resources" / "end_screen_data.cpp"))
      << "run the endscreen_data target and commit resources/end_screen_data.cpp";
}

TEST_F(EndScreenTool, DecodingTheStreamGivesBackTheSourceExactly) {
  fs::path stream = dir_ / "stream.bin";
  fs::path decoded = dir_ / "decoded.txt";
  // The length is passed explicitly, so a zero byte in the stream would not cut the string short.
  WriteFile(stream, std::string(reinterpret_cast<const char*>(EndScreenData), EndScreenLength));
  ASSERT_EQ(Run({"decode", stream, decoded, Source()}), 0) << ReadFile(dir_ / "stderr.txt");
  EXPECT_EQ(ReadFile(decoded), ReadFile(Source()));
}

// A small screen whose stream is known byte for byte: colour codes only where
// the attribute changes, runs where they are shorter, a new row after each row.
TEST_F(EndScreenTool, EncodesRunsAndColourChangesCompactly) {
  std::string text = "[colours]\nc 03 frame\nw 0F text\nX 88 blinking\n[text]\n";
  std::string attributes = "[attributes]\n";
  // The line character takes several bytes in UTF-8, so the string constructor that repeats one
  // char cannot build the 78 of them.
  text += std::string("╔") + [] {
    std::string s;
    for (int i = 0; i < 78; ++i) s += "═";
    return s;
  }() + "╗\n";
  attributes += std::string(80, 'c') + "\n";
  text += "AB   AAAA  C\n";  // blanks of 3 make a run, of 2 do not
  // Eleven w, one X and 68 dots make 80. The X falls on the C, the twelfth character of the text
  // row.
  attributes += "wwwwwwwwwwwX" + std::string(68, '.') + "\n";
  for (int row = 2; row < 25; ++row) {
    text += "\n";
    attributes += std::string(80, '.') + "\n";
  }
  fs::path source = dir_ / "small.txt";
  WriteFile(source, text + attributes);
  fs::path stream = dir_ / "small.bin";
  ASSERT_EQ(Run({"stream", source, stream}), 0) << ReadFile(dir_ / "stderr.txt");
  // A run stores its count less one: 26, 77, 0xCD is 78 line characters, 25, 2 is three blanks and
  // 26, 3, 'A' is four letters. Two blanks stay literal, as a run would take two bytes as well.
  // Attribute 0x88 becomes colour 8 followed by 27 for the blinking.
  std::vector<uint8_t> want = {3,  0xC9, 26,  77, 0xCD, 0xBB, 24,  // row 0
                               15, 'A',  'B', 25, 2,    26,   3,  'A', ' ', ' ', 8, 27, 'C', 24};
  // Rows 2 to 24 are unwritten and give one new-row code each, the last row included.
  for (int row = 2; row < 25; ++row) want.push_back(24);
  std::string got = ReadFile(stream);
  EXPECT_EQ(std::vector<uint8_t>(got.begin(), got.end()), want);
}

struct BadSource {
  const char* name;
  std::string from;    // a piece of the real source...
  std::string to;      // ...replaced by this
  std::string reason;  // part of the tool's complaint
};

// Adds only the parameter interface, because EndScreenTool already brings in testing::Test and
// TestWithParam would bring in a second one.
class EndScreenToolRejects : public EndScreenTool, public testing::WithParamInterface<BadSource> {};

TEST_P(EndScreenToolRejects, AMalformedSource) {
  std::string text = ReadFile(Source());
  size_t at = text.find(GetParam().from);
  // Stops the test when the real source no longer holds the piece; replace would throw on npos.
  ASSERT_NE(at, std::string::npos);
  text.replace(at, GetParam().from.size(), GetParam().to);
  fs::path source = dir_ / "bad.txt";
  WriteFile(source, text);
  EXPECT_NE(Run({"stream", source, dir_ / "bad.bin"}), 0);
  EXPECT_NE(ReadFile(dir_ / "stderr.txt").find(GetParam().reason), std::string::npos)
      << ReadFile(dir_ / "stderr.txt");
}

// The first attribute line of 80 'c' is row 0's, the first of 80 '.' row 23's.
const std::string kFrameRow = "\n" + std::string(80, 'c') + "\n";
// The newlines at both ends make the match a whole line. The replacements below are also 80
// letters wide, such as "Q" and 79 "c", so the width of the row is not what gets them rejected.
const std::string kUnwrittenRow = "\n" + std::string(80, '.') + "\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, EndScreenToolRejects,
    testing::Values(
        BadSource{"UnknownLetter", kFrameRow, "\nQ" + std::string(79, 'c') + "\n",
                  "not in the legend"},
        // The stream cannot skip a cell inside a row.
        BadSource{"WrittenAfterUnwritten", kUnwrittenRow, "\n.c" + std::string(78, '.') + "\n",
                  "written after an unwritten cell"},
        BadSource{"UnwrittenButNotBlank", kFrameRow, "\n." + std::string(79, 'c') + "\n",
                  "must be blank"},
        BadSource{"NotInCodePage437", "╔═", "╔€", "not in code page 437"},
        BadSource{"MissingTextRow", "\n\n\n[attributes]", "\n\n[attributes]", "exactly 25 lines"}),
    [](const testing::TestParamInfo<BadSource>& info) { return std::string(info.param.name); });

}  // namespace
