// Text in the 20x20 font: glyph addressing, cells side by side, every pixel
// written, and codes without a glyph.
#include "video/font.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/machine.h"
#include "video/screen.h"

namespace {

// A font whose every byte tells its glyph, column and row apart. With
// blankSpace the space glyph is all colour 255, as in the delivered font.
struct FontFixture {
  std::vector<uint8_t> font = std::vector<uint8_t>(kFontBytes);
  explicit FontFixture(bool blankSpace = false) {
    ResetPc();
    BuildRowOffsets();
    SetGraphicsMode();
    for (uint32_t i = 0; i < kFontBytes; i++) {
      uint32_t g = i / 400, b = i % 400;
      font[i] = static_cast<uint8_t>(g * 37 + b * 11 + b / 20);
    }
    if (blankSpace) std::fill(font.begin(), font.begin() + 400, 255);
    FontBuffer = font.data();
    ClearBuffer(VgaFrame, 0x11);
  }
  ~FontFixture() { FontBuffer = nullptr; }
  uint8_t At(uint8_t c, int j, int k) const { return font[(c - 32) * 400 + 20 * j + k]; }
};

uint8_t Pixel(int x, int y) {
  return FrameBytes(VgaFrame)[y * 320 + x];
}

// Checks that the cell at (x, y) shows glyph c, and answers whether it does.
::testing::AssertionResult CellShows(const FontFixture& fx, int x, int y, uint8_t c) {
  for (int j = 0; j < 20; j++) {
    for (int k = 0; k < 20; k++) {
      if (Pixel(x + j, y + k) != fx.At(c, j, k)) {
        return ::testing::AssertionFailure()
               << "pixel (" << x + j << ", " << y + k << ") is " << int(Pixel(x + j, y + k))
               << ", glyph " << int(c) << " has " << int(fx.At(c, j, k));
      }
    }
  }
  return ::testing::AssertionSuccess();
}

// Every pixel outside the given columns and rows still has colour 0x11.
::testing::AssertionResult UntouchedOutside(int x0, int x1, int y0, int y1) {
  for (int y = 0; y < 200; y++) {
    for (int x = 0; x < 320; x++) {
      bool inside = x >= x0 && x <= x1 && y >= y0 && y <= y1;
      if (!inside && Pixel(x, y) != 0x11) {
        return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") changed";
      }
    }
  }
  return ::testing::AssertionSuccess();
}

TEST(Font, EmptyTextDrawsNothing) {
  FontFixture fx;
  DrawText(100, 100, "");
  EXPECT_TRUE(UntouchedOutside(1, 0, 1, 0));
}

TEST(Font, SpaceTurnsItsCellToColour255) {
  const int16_t places[][2] = {{0, 0}, {300, 180}, {151, 77}};
  for (const auto& p : places) {
    FontFixture fx(true);
    DrawText(p[0], p[1], " ");
    for (int j = 0; j < 20; j++) {
      for (int k = 0; k < 20; k++) ASSERT_EQ(Pixel(p[0] + j, p[1] + k), 255);
    }
    EXPECT_TRUE(UntouchedOutside(p[0], p[0] + 19, p[1], p[1] + 19));
  }
}

TEST(Font, GlyphsAreAddressedColumnMajor) {
  FontFixture fx;
  DrawText(0, 0, "A");
  // Pixel (j, k) is byte 13200 + 20j + k of the FontBuffer.
  for (int j = 0; j < 20; j++) {
    for (int k = 0; k < 20; k++) ASSERT_EQ(Pixel(j, k), fx.font[13200 + 20 * j + k]);
  }
  EXPECT_TRUE(UntouchedOutside(0, 19, 0, 19));
}

TEST(Font, CellsStandSideBySide) {
  struct Case {
    int16_t x, y;
    std::string text;
  } cases[] = {
      {0, 0, "AB"},
      {10, 174, " PRESS ANY KEY "},
      {0, 174, "  LOADING DATA  "},
      {37, 3, " ]!Z"},  // the first and last glyph codes
  };
  for (const Case& c : cases) {
    FontFixture fx;
    DrawText(c.x, c.y, c.text);
    for (size_t i = 0; i < c.text.size(); i++) {
      EXPECT_TRUE(
          CellShows(fx, c.x + 20 * static_cast<int>(i), c.y, static_cast<uint8_t>(c.text[i])))
          << c.text << " at " << i;
    }
    int right = c.x + 20 * static_cast<int>(c.text.size()) - 1;
    EXPECT_TRUE(UntouchedOutside(c.x, right, c.y, c.y + 19)) << c.text;
  }
}

TEST(Font, DrawingReplacesTheWholeCell) {
  FontFixture fx;
  // Glyphs of colour 0 only, and the background they cover.
  std::fill(fx.font.begin() + (91 - 32) * 400, fx.font.end(), 0);
  DrawText(40, 60, "[\\]");
  for (int x = 40; x < 100; x++) {
    for (int y = 60; y < 80; y++) ASSERT_EQ(Pixel(x, y), 0);
  }
  DrawText(40, 60, "QR");
  EXPECT_TRUE(CellShows(fx, 40, 60, 'Q'));
  EXPECT_TRUE(CellShows(fx, 60, 60, 'R'));
  EXPECT_TRUE(CellShows(fx, 80, 60, ']'));
}

TEST(Font, CodesWithoutAGlyphDrawTheSpaceGlyph) {
  // A patterned space glyph, so that the drawn cell shows which bytes were
  // used; the others would address outside the FontBuffer.
  for (int code : {0, 1, 31, 94, 97, 122, 127, 128, 200, 255}) {
    FontFixture fx;
    std::string text = "A";
    text += static_cast<char>(code);
    text += "B";
    DrawText(0, 100, text);
    EXPECT_TRUE(CellShows(fx, 0, 100, 'A')) << code;
    EXPECT_TRUE(CellShows(fx, 20, 100, ' ')) << code;
    EXPECT_TRUE(CellShows(fx, 40, 100, 'B')) << code;
    EXPECT_EQ(Glyph(static_cast<uint8_t>(code)), fx.font.data()) << code;
  }
  FontFixture fx;
  EXPECT_EQ(Glyph(' '), fx.font.data());
  EXPECT_EQ(Glyph(']'), fx.font.data() + 61 * 400);
}

}  // namespace
