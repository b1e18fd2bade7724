// Text mode 03h as the VGA draws it: 80x25 cells of 9x16 pixels (720x400, shown at 4:3), each
// cell a glyph of the code page 437 font in the foreground and background colours of its
// attribute, the colours through the attribute palette and the DAC. Attribute bit 7 blinks the
// foreground and limits the background to colours 0..7; the cursor is an underline in its cell.
#pragma once

#include <cstdint>

namespace render {

inline constexpr int kTextColumns = 80, kTextRows = 25;
inline constexpr int kCellWidth = 9, kCellHeight = 16;
inline constexpr int kTextWidth = kTextColumns * kCellWidth;  // 720
inline constexpr int kTextHeight = kTextRows * kCellHeight;   // 400
inline constexpr int kTextPageBytes = kTextColumns * kTextRows * 2;
inline constexpr int kTextPictureBytes = kTextWidth * kTextHeight * 4;
// With the 8-dot clock the cells are 8 pixels wide: the ninth column is not drawn at all, so
// line characters show a gap between cells (640x400, still shown at 4:3).
inline constexpr int kNarrowCellWidth = 8;
inline constexpr int kNarrowTextWidth = kTextColumns * kNarrowCellWidth;  // 640

// The attribute controller's palette registers of mode 03h: text colour c shows DAC entry
// kTextColourRegister[c] (brown is 20, the bright colours 56..63).
inline constexpr uint8_t kTextColourRegister[16] = {0,  1,  2,  3,  4,  5,  20, 7,
                                                    56, 57, 58, 59, 60, 61, 62, 63};

// The VGA counts retraces to blink: blinking characters show for 16 of every 32, the cursor
// for 8 of every 16, both starting shown.
constexpr bool BlinkShown(uint32_t retrace) {
  return (retrace & 16) == 0;
}
constexpr bool CursorShown(uint32_t retrace) {
  return (retrace & 8) == 0;
}
// Which of those four looks a retrace shows: the picture of a page changes
// with the blinking only when this does.
constexpr int BlinkPhase(uint32_t retrace) {
  return (BlinkShown(retrace) ? 1 : 0) | (CursorShown(retrace) ? 2 : 0);
}

// The cursor's underline takes these scan lines of its cell.
inline constexpr int kCursorFirstLine = 13, kCursorLastLine = 14;

struct TextCursor {
  int column = 0;  // 0..79
  int row = 0;     // 0..24; a position off the page shows no cursor
  bool shown = false;
};

struct TextScreen {
  const uint8_t* page;  // 4000 bytes: character, attribute, row by row
  const uint8_t* dac;   // 768 bytes of 6-bit components
  uint32_t retrace;     // the retrace counter the blinking follows
  TextCursor cursor;
};

// Draws the screen into rgba: 80 cells of `cellWidth` (kCellWidth or kNarrowCellWidth) by 400
// pixels of 4 bytes (R, G, B, 255), rows top to bottom.
void RenderText(const TextScreen& screen, uint8_t* rgba, int cellWidth = kCellWidth);

}  // namespace render
