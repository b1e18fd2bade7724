// The text mode picture: cells of 9x16 pixels in the attribute's colours through the DAC, the
// ninth column, blinking, the cursor, and the mode 13h frame through the DAC.

#include "host/render/text_render.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "host/render/frame_rgb.h"
#include "host/render/text_font.h"

namespace {

using render::kTextHeight;
using render::kTextWidth;

struct Rgb {
  int r, g, b;
  bool operator==(const Rgb&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Rgb& c) {
  return out << "(" << c.r << "," << c.g << "," << c.b << ")";
}

// A DAC of black but for the registers a test names, in 6-bit components.
struct Dac {
  std::array<uint8_t, 768> bytes{};
  Dac& Set(int index, uint8_t r, uint8_t g, uint8_t b) {
    bytes[index * 3] = r;
    bytes[index * 3 + 1] = g;
    bytes[index * 3 + 2] = b;
    return *this;
  }
};

// The registers the text colours show by default (brown is register 20, the bright colours
// 56..63), at the levels 0, 42 and 63 and their 8-bit forms 0, 170 and 255.
Dac TextDac() {
  Dac d;
  d.Set(1, 0, 0, 42).Set(4, 42, 0, 0).Set(7, 42, 42, 42).Set(20, 42, 21, 0);
  d.Set(56, 21, 21, 21).Set(62, 63, 63, 21).Set(63, 63, 63, 63);
  return d;
}

constexpr Rgb kBlack{0, 0, 0}, kBlue{0, 0, 170}, kRed{170, 0, 0}, kGrey{170, 170, 170};
constexpr Rgb kBrown{170, 85, 0}, kDarkGrey{85, 85, 85}, kYellow{255, 255, 85};
constexpr Rgb kWhite{255, 255, 255};

class Page {
 public:
  Page() {
    for (int i = 0; i < 2000; i++) cells_[i * 2] = ' ', cells_[i * 2 + 1] = 0x07;
  }
  Page& Put(int column, int row, uint8_t code, uint8_t attribute) {
    cells_[(row * 80 + column) * 2] = code;
    cells_[(row * 80 + column) * 2 + 1] = attribute;
    return *this;
  }
  Page& Text(int column, int row, const std::string& text, uint8_t attribute) {
    for (char c : text) Put(column++, row, static_cast<uint8_t>(c), attribute);
    return *this;
  }
  const uint8_t* data() const { return cells_.data(); }

 private:
  std::array<uint8_t, 4000> cells_{};
};

class Picture {
 public:
  Picture(const Page& page, const Dac& dac, uint32_t retrace = 0, render::TextCursor cursor = {})
      : rgba_(render::kTextPictureBytes, 0x5A) {
    render::RenderText({page.data(), dac.bytes.data(), retrace, cursor}, rgba_.data());
  }
  Rgb At(int x, int y) const {
    const uint8_t* p = rgba_.data() + (static_cast<size_t>(y) * kTextWidth + x) * 4;
    return {p[0], p[1], p[2]};
  }
  int Alpha(int x, int y) const { return rgba_[(static_cast<size_t>(y) * kTextWidth + x) * 4 + 3]; }
  // Cell pixel (x 0..8, line 0..15) of the cell at column, row.
  Rgb Cell(int column, int row, int x, int line) const {
    return At(column * 9 + x, row * 16 + line);
  }
  // One of the cell's lines as text: '#' foreground, '.' background, '?' anything else.
  std::string Line(int column, int row, int line, Rgb fg, Rgb bg) const {
    std::string s;
    for (int x = 0; x < 9; x++) {
      Rgb c = Cell(column, row, x, line);
      s += c == fg ? '#' : c == bg ? '.' : '?';
    }
    return s;
  }

 private:
  std::vector<uint8_t> rgba_;
};

TEST(TextRender, DacComponentsWidenToEightBitsRounded) {
  // v * 255 / 63 worked by hand: 4.05, 125.48, 129.52, 170, 255.
  const std::pair<int, int> cases[] = {{0, 0}, {1, 4}, {31, 125}, {32, 130}, {42, 170}, {63, 255}};
  for (auto [six, eight] : cases) EXPECT_EQ(render::Dac8(static_cast<uint8_t>(six)), eight) << six;
}

TEST(TextRender, PictureIs720By400OpaquePixels) {
  EXPECT_EQ(kTextWidth, 720);
  EXPECT_EQ(kTextHeight, 400);
  Picture pic(Page(), TextDac());
  for (int y : {0, 199, 399})
    for (int x : {0, 360, 719}) EXPECT_EQ(pic.Alpha(x, y), 255) << x << "," << y;
}

// A horizontal line in yellow on blue: scan line 7 across all nine columns.
TEST(TextRender, CellShowsItsGlyphInTheAttributesColours) {
  Picture pic(Page().Put(3, 2, 0xC4, 0x1E), TextDac());
  for (int line = 0; line < 16; line++) {
    std::string want = line == 7 ? "#########" : ".........";
    EXPECT_EQ(pic.Line(3, 2, line, kYellow, kBlue), want) << "line " << line;
  }
  // The cell sits at x 27..35, y 32..47: its neighbours keep the page's grey on black.
  EXPECT_EQ(pic.At(26, 39), kBlack);
  EXPECT_EQ(pic.At(36, 39), kBlack);
  EXPECT_EQ(pic.At(27, 31), kBlack);
  EXPECT_EQ(pic.At(27, 48), kBlack);
  EXPECT_EQ(pic.At(27, 32), kBlue);
  EXPECT_EQ(pic.At(35, 47), kBlue);
}

// Colour 6 shows register 20, colour 8 register 56, colour 15 register 63.
TEST(TextRender, ColoursGoThroughTheAttributePaletteToTheDac) {
  Page page;
  page.Put(0, 0, 0xDB, 0x06).Put(1, 0, 0xDB, 0x08).Put(2, 0, 0xDB, 0x0F).Put(3, 0, ' ', 0x40);
  Picture pic(page, TextDac());
  EXPECT_EQ(pic.Cell(0, 0, 4, 4), kBrown);
  EXPECT_EQ(pic.Cell(1, 0, 4, 4), kDarkGrey);
  EXPECT_EQ(pic.Cell(2, 0, 4, 4), kWhite);
  EXPECT_EQ(pic.Cell(3, 0, 4, 4), kRed);
}

// The dialog's fade lowers the registers: the same page shows ever darker.
TEST(TextRender, FadedDacDarkensTheText) {
  Page page;
  page.Put(0, 0, 0xDB, 0x07);
  const std::pair<uint8_t, Rgb> steps[] = {
      {42, kGrey}, {21, {85, 85, 85}}, {1, {4, 4, 4}}, {0, kBlack}};
  for (auto [level, want] : steps) {
    Dac dac;
    dac.Set(7, level, level, level);
    EXPECT_EQ(Picture(page, dac).Cell(0, 0, 0, 0), want) << int(level);
  }
}

struct NinthColumnCase {
  uint8_t code;
  int line;
  char eighth, ninth;  // '#' foreground, '.' background
};

// C0..DF carry their eighth column into the ninth; the others, even when their eighth column is
// lit, leave it blank.
TEST(TextRender, NinthColumnRepeatsTheEighthOnlyForC0ToDF) {
  const NinthColumnCase cases[] = {
      {0xC4, 7, '#', '#'},   // ─
      {0xC4, 3, '.', '.'},   //
      {0xCD, 5, '#', '#'},   // ═ upper line
      {0xCD, 6, '.', '.'},   //   its gap
      {0xDB, 0, '#', '#'},   // █
      {0xDE, 9, '#', '#'},   // ▐
      {0xDD, 9, '.', '.'},   // ▌
      {0xDC, 3, '.', '.'},   // ▄ upper half
      {0xDC, 12, '#', '#'},  //   lower half
      {0xBF, 7, '.', '.'},   // ┐ runs to the left only
      {0xB2, 0, '#', '.'},   // ▓ outside the range: the lit eighth column stops there
      {0xB3, 7, '.', '.'},   // │
      {0xFE, 6, '.', '.'},   // ■
  };
  for (const NinthColumnCase& c : cases) {
    Picture pic(Page().Put(0, 0, c.code, 0x0F), TextDac());
    std::string line = pic.Line(0, 0, c.line, kWhite, kBlack);
    EXPECT_EQ(line[7], c.eighth) << std::hex << int(c.code) << " line " << std::dec << c.line;
    EXPECT_EQ(line[8], c.ninth) << std::hex << int(c.code) << " line " << std::dec << c.line;
  }
}

// Lines run on into the cells beside and below: ─┼─ and ═╪═ are unbroken from the first column
// to the last, │ over ┼ over │ and ║ over ╫ over ║ from the top line to the bottom.
TEST(TextRender, LineCharactersJoinAcrossCells) {
  Page page;
  page.Put(0, 0, 0xC4, 0x07).Put(1, 0, 0xC5, 0x07).Put(2, 0, 0xC4, 0x07);
  page.Put(0, 2, 0xCD, 0x07).Put(1, 2, 0xD8, 0x07).Put(2, 2, 0xCD, 0x07);
  page.Put(5, 0, 0xB3, 0x07).Put(5, 1, 0xC5, 0x07).Put(5, 2, 0xB3, 0x07);
  page.Put(7, 0, 0xBA, 0x07).Put(7, 1, 0xD7, 0x07).Put(7, 2, 0xBA, 0x07);
  Picture pic(page, TextDac());
  for (int x = 0; x < 27; x++) {
    EXPECT_EQ(pic.At(x, 7), kGrey) << "single line, x " << x;
    for (int line : {5, 7}) EXPECT_EQ(pic.At(x, 32 + line), kGrey) << "double, x " << x;
    if (x < 12 || x > 13) {
      EXPECT_EQ(pic.At(x, 32 + 6), kBlack) << "the double's gap, x " << x;
    }
  }
  for (int y = 0; y < 48; y++) {
    for (int x : {3, 4}) EXPECT_EQ(pic.At(45 + x, y), kGrey) << "single column, y " << y;
    for (int x : {2, 3, 5, 6}) EXPECT_EQ(pic.At(63 + x, y), kGrey) << "double column, y " << y;
    if (y != 23) {
      EXPECT_EQ(pic.At(63 + 4, y), kBlack) << "the double's gap, y " << y;
    }
  }
}

// The corner ╔ in a frame of ═ and ║: its outer lines meet the outer lines, the inner the inner.
TEST(TextRender, DoubleCornerJoinsItsNeighbours) {
  Page page;
  page.Put(0, 0, 0xC9, 0x07).Put(1, 0, 0xCD, 0x07).Put(0, 1, 0xBA, 0x07);
  Picture pic(page, TextDac());
  const char* want[16] = {".........", ".........", ".........", ".........",
                          ".........", "..#######", "..##.....", "..##.####",
                          "..##.##..", "..##.##..", "..##.##..", "..##.##..",
                          "..##.##..", "..##.##..", "..##.##..", "..##.##.."};
  for (int line = 0; line < 16; line++)
    EXPECT_EQ(pic.Line(0, 0, line, kGrey, kBlack), want[line]) << "line " << line;
  // The ═ to the right continues lines 5 and 7, the ║ below columns 2-3 and 5-6.
  EXPECT_EQ(pic.Line(1, 0, 5, kGrey, kBlack), "#########");
  EXPECT_EQ(pic.Line(1, 0, 7, kGrey, kBlack), "#########");
  EXPECT_EQ(pic.Line(0, 1, 0, kGrey, kBlack), "..##.##..");
}

// Attribute bit 7 blinks: the foreground shows for retraces 0..15 of every 32 and the
// background alone for 16..31; the background is colour 0..7 either way.
TEST(TextRender, BlinkingCellsHideTheirForegroundHalfTheTime) {
  Page page;
  page.Put(0, 0, 0xDB, 0xF4);  // blinking red on what would be white without blinking
  page.Put(1, 0, 0xDB, 0x74);  // the same without blinking
  page.Put(2, 0, ' ', 0xF0);
  const std::pair<uint32_t, bool> phases[] = {
      {0, true},  {15, true},  {16, false},  {31, false},   {32, true},
      {47, true}, {48, false}, {1000, true}, {1008, false}, {0xFFFFFFFFu, false}};
  for (auto [retrace, shown] : phases) {
    Picture pic(page, TextDac(), retrace);
    EXPECT_EQ(pic.Cell(0, 0, 4, 8), shown ? kRed : kGrey) << "retrace " << retrace;
    EXPECT_EQ(pic.Cell(1, 0, 4, 8), kRed) << "retrace " << retrace;
    EXPECT_EQ(pic.Cell(2, 0, 4, 8), kGrey) << "background 15 shows as 7, retrace " << retrace;
  }
}

// The cursor: scan lines 13 and 14 of its cell (the BIOS's two-line underline in a 16-line
// cell) in the cell's foreground, on for retraces 0..7
// of every 16.
TEST(TextRender, CursorIsAnUnderlineThatBlinks) {
  Page page;
  page.Text(0, 5, "A", 0x1E);
  const render::TextCursor cursor{5, 5, true};  // on a blank cell after the text
  page.Put(5, 5, ' ', 0x1E);
  const std::pair<uint32_t, bool> phases[] = {{0, true},   {7, true},  {8, false},
                                              {15, false}, {16, true}, {24, false}};
  for (auto [retrace, on] : phases) {
    Picture pic(page, TextDac(), retrace, cursor);
    for (int line = 0; line < 16; line++) {
      std::string want = on && (line == 13 || line == 14) ? "#########" : ".........";
      EXPECT_EQ(pic.Line(5, 5, line, kYellow, kBlue), want)
          << "retrace " << retrace << " line " << line;
    }
  }
  // Hidden, or off the page: no underline anywhere.
  for (render::TextCursor off :
       {render::TextCursor{5, 5, false}, render::TextCursor{80, 5, true},
        render::TextCursor{0, 25, true}, render::TextCursor{-1, 0, true}}) {
    Picture pic(page, TextDac(), 0, off);
    EXPECT_EQ(pic.Line(5, 5, 15, kYellow, kBlue), ".........");
    EXPECT_EQ(pic.At(0, 399), kBlack);
  }
}

// The last cell is x 711..719, y 384..399.
TEST(TextRender, LastCellFillsTheBottomRightCorner) {
  Picture pic(Page().Put(79, 24, 0xDB, 0x0F), TextDac());
  EXPECT_EQ(pic.At(711, 384), kWhite);
  EXPECT_EQ(pic.At(719, 399), kWhite);
  EXPECT_EQ(pic.At(710, 399), kBlack);
  EXPECT_EQ(pic.At(719, 383), kBlack);
}

// The 8-dot clock: the same page 640 pixels wide, each cell its first eight columns, the ninth
// absent even where C0..DF would repeat the eighth; blinking and the cursor as in 9-dot cells.
TEST(TextRender, EightDotCellsAreNineDotCellsWithoutTheNinthColumn) {
  Page page;
  for (int code = 0; code < 256; code++) {
    page.Put(code % 80, code / 80, static_cast<uint8_t>(code), code % 2 ? 0x1E : 0x8F);
  }
  page.Text(0, 10, "Sound Blaster", 0x07);
  const render::TextCursor cursor{3, 10, true};
  for (uint32_t retrace : {0u, 16u}) {
    std::vector<uint8_t> nine(render::kTextPictureBytes), eight(640 * 400 * 4, 0x5A);
    render::RenderText({page.data(), TextDac().bytes.data(), retrace, cursor}, nine.data());
    render::RenderText({page.data(), TextDac().bytes.data(), retrace, cursor}, eight.data(),
                       render::kNarrowCellWidth);
    EXPECT_EQ(render::kNarrowTextWidth, 640);
    int differ = 0;
    for (int y = 0; y < 400; y++) {
      for (int x = 0; x < 640; x++) {
        const uint8_t* e = &eight[(static_cast<size_t>(y) * 640 + x) * 4];
        const uint8_t* n = &nine[(static_cast<size_t>(y) * 720 + x / 8 * 9 + x % 8) * 4];
        differ += e[0] != n[0] || e[1] != n[1] || e[2] != n[2] || e[3] != 255;
      }
    }
    EXPECT_EQ(differ, 0) << "retrace " << retrace;
  }
  // Lines still join from cell to cell: the upper line of ╔ (x 2..7) runs on into the ═ beside
  // it (x 8..15).
  Page lines;
  lines.Put(0, 0, 0xC9, 0x07).Put(1, 0, 0xCD, 0x07).Put(78, 24, 0xC4, 0x07).Put(79, 24, 0xDB, 0x0F);
  std::vector<uint8_t> eight(640 * 400 * 4);
  render::RenderText({lines.data(), TextDac().bytes.data(), 0, {}}, eight.data(),
                     render::kNarrowCellWidth);
  auto at = [&](int x, int y) {
    const uint8_t* p = &eight[(static_cast<size_t>(y) * 640 + x) * 4];
    return Rgb{p[0], p[1], p[2]};
  };
  EXPECT_EQ(at(1, 5), kBlack);
  for (int x = 2; x < 16; x++) EXPECT_EQ(at(x, 5), kGrey) << x;
  EXPECT_EQ(at(16, 5), kBlack);
  // The last cell is x 632..639, y 384..399; the ─ before it ends at 631.
  EXPECT_EQ(at(631, 391), kGrey);
  EXPECT_EQ(at(632, 384), kWhite);
  EXPECT_EQ(at(639, 399), kWhite);
}

// ---------------------------------------------------------------------------------------------
// The font's letters and symbols.

int InkOf(uint8_t code) {
  int ink = 0;
  for (int line = 0; line < 16; line++)
    for (int bit = 0; bit < 8; bit++) ink += render::TextFont[code * 16 + line] >> bit & 1;
  return ink;
}

TEST(TextFont, BlanksAreBlankAndEveryOtherGlyphHasInk) {
  for (int code = 0; code < 256; code++) {
    bool blank = code == 0x00 || code == 0x20 || code == 0xFF;
    if (blank) {
      EXPECT_EQ(InkOf(static_cast<uint8_t>(code)), 0) << std::hex << code;
    } else {
      EXPECT_GT(InkOf(static_cast<uint8_t>(code)), 0) << std::hex << code;
    }
  }
}

TEST(TextFont, PrintableAsciiGlyphsAreAllDistinct) {
  std::set<std::vector<uint8_t>> seen;
  for (int code = 0x21; code < 0x7F; code++) {
    std::vector<uint8_t> glyph(render::TextFont + code * 16, render::TextFont + code * 16 + 16);
    EXPECT_TRUE(seen.insert(glyph).second) << "'" << char(code) << "' repeats an earlier glyph";
  }
}

// Capitals stand on the baseline under line 11 and leave the first two lines free; 'g', 'p', 'y'
// reach below it; the last two lines stay clear of every capital.
TEST(TextFont, LettersStandOnOneBaseline) {
  auto lit = [](char c, int line) { return render::TextFont[uint8_t(c) * 16 + line] != 0; };
  for (char c = 'A'; c <= 'Z'; c++) {
    EXPECT_TRUE(lit(c, 11)) << c;
    if (c != 'Q') {
      EXPECT_FALSE(lit(c, 12)) << c;
    }
    EXPECT_FALSE(lit(c, 0)) << c;
    EXPECT_FALSE(lit(c, 14)) << c;
    EXPECT_FALSE(lit(c, 15)) << c;
  }
  for (char c : {'g', 'p', 'y'}) EXPECT_TRUE(lit(c, 13)) << c;
}

// ---------------------------------------------------------------------------------------------
// Mode 13h: one byte a pixel through the 256 registers.

TEST(FrameRgb, PixelsTakeTheirRegistersColours) {
  std::vector<uint8_t> frame(64000, 0);
  frame[1] = 200;
  frame[319] = 255;
  frame[63999] = 7;
  Dac dac;
  dac.Set(0, 0, 0, 42).Set(200, 63, 21, 0).Set(255, 1, 31, 32).Set(7, 63, 63, 63);
  std::vector<uint8_t> rgb(64000 * 3), rgba(64000 * 4);
  render::FrameToRgb(frame.data(), dac.bytes.data(), rgb.data());
  render::FrameToRgba(frame.data(), dac.bytes.data(), rgba.data());
  const std::pair<int, Rgb> want[] = {{0, {0, 0, 170}},
                                      {1, {255, 85, 0}},
                                      {319, {4, 125, 130}},
                                      {63999, kWhite},
                                      {320, {0, 0, 170}}};
  for (auto [i, c] : want) {
    EXPECT_EQ((Rgb{rgb[i * 3], rgb[i * 3 + 1], rgb[i * 3 + 2]}), c) << "pixel " << i;
    EXPECT_EQ((Rgb{rgba[i * 4], rgba[i * 4 + 1], rgba[i * 4 + 2]}), c) << "pixel " << i;
    EXPECT_EQ(rgba[i * 4 + 3], 255) << "pixel " << i;
  }
}

}  // namespace
