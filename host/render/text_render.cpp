/*
 * Paints a text page cell by cell into 4-byte pixels. The 16 colours and the blink and cursor
 * states are worked out once per call; each glyph line then becomes a nine-bit mask whose set bits
 * take the foreground and clear bits the background.
 */
#include "host/render/text_render.h"

#include "host/render/frame_rgb.h"
#include "host/render/text_font.h"

namespace render {
namespace {

struct Colour {
  uint8_t r, g, b;
};

Colour TextColour(const uint8_t* dac, int colour) {
  // Colour 6 goes to register 20, so its components start at byte 60 of the DAC.
  const uint8_t* entry = dac + kTextColourRegister[colour & 15] * 3;
  return {Dac8(entry[0]), Dac8(entry[1]), Dac8(entry[2])};
}

void Put(uint8_t* pixel, Colour c) {
  pixel[0] = c.r;
  pixel[1] = c.g;
  pixel[2] = c.b;
  pixel[3] = 255;
}

}  // namespace

void RenderText(const TextScreen& screen, uint8_t* rgba, int cellWidth) {
  // Any width but 8 is taken as 9, and rgba must then hold 720 pixels a row.
  cellWidth = cellWidth == kNarrowCellWidth ? kNarrowCellWidth : kCellWidth;
  const int width = kTextColumns * cellWidth;
  Colour colours[16];
  for (int c = 0; c < 16; c++) colours[c] = TextColour(screen.dac, c);
  const bool blinkShown = BlinkShown(screen.retrace);
  const TextCursor& cursor = screen.cursor;
  const bool cursorOn = cursor.shown && CursorShown(screen.retrace) && cursor.row >= 0 &&
                        cursor.row < kTextRows && cursor.column >= 0 &&
                        cursor.column < kTextColumns;

  for (int row = 0; row < kTextRows; row++) {
    for (int column = 0; column < kTextColumns; column++) {
      const uint8_t* cell = screen.page + (row * kTextColumns + column) * 2;
      const uint8_t code = cell[0], attribute = cell[1];
      const bool blinks = (attribute & 0x80) != 0;
      // Bit 7 is masked off: attribute 0x9E gives background 1, foreground 14, blinking.
      const Colour background = colours[(attribute >> 4) & 7];
      const Colour foreground = colours[attribute & 15];
      // A blinking cell in its hidden half shows its background only.
      const bool glyphShown = !blinks || blinkShown;
      const bool hasCursor = cursorOn && row == cursor.row && column == cursor.column;
      const uint8_t* glyph = TextFont + code * kGlyphLines;
      const bool ninth = RepeatsEighthColumn(code);

      for (int line = 0; line < kCellHeight; line++) {
        unsigned bits = glyph[line] << 1;  // nine columns: bit 8 leftmost
        // Bit 1 holds the eighth column and is copied into bit 0: 0xFF, shifted to 0x1FE, becomes
        // 0x1FF.
        if (ninth) bits |= bits >> 1 & 1;
        if (!glyphShown) bits = 0;
        // Set after the blink test, so the cursor still shows in a cell whose glyph is hidden.
        if (hasCursor && line >= kCursorFirstLine && line <= kCursorLastLine) bits = 0x1FF;
        uint8_t* out =
            rgba +
            ((static_cast<int64_t>(row) * kCellHeight + line) * width + column * cellWidth) * 4;
        // An 8-dot cell is the nine columns without the last.
        for (int x = 0; x < cellWidth; x++) {
          Put(out + x * 4, bits & (0x100 >> x) ? foreground : background);
        }
      }
    }
  }
}

}  // namespace render
