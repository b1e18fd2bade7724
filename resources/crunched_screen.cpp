#include "resources/crunched_screen.h"

namespace {

// Stores one cell at the write position and moves on by one cell. Positions
// past the page keep counting but are not stored; they are held at the page
// end so the 16-bit offsets never wrap back into the page.
void PutCell(uint8_t* destination, uint16_t& position, uint8_t character, uint8_t attribute) {
  if (position < kCrunchedPageBytes) {
    destination[position] = character;
    destination[position + 1] = attribute;
    position = static_cast<uint16_t>(position + 2);
  }
}

void PutRun(uint8_t* destination, uint16_t& position, uint8_t count, uint8_t character,
            uint8_t attribute) {
  // count is n of the code: n + 1 cells, 1..256.
  int16_t cells = static_cast<int16_t>(count + 1);
  for (int16_t i = 1; i <= cells; ++i) PutCell(destination, position, character, attribute);
}

}  // namespace

void DrawCrunchedScreen(const uint8_t* source, uint8_t* destination, uint16_t length) {
  uint8_t attribute = 0;
  // Byte offsets from destination. Once past the page they stay at its end:
  // everything they could still address lies beyond it, so no cell is lost
  // that would have been stored.
  uint16_t rowStart = 0;
  uint16_t position = 0;
  uint16_t next = 0;
  while (next < length) {
    uint8_t b = source[next++];
    if (b >= kCrunchedFirstChar) {
      PutCell(destination, position, b, attribute);
    } else if (b < kCrunchedBackground) {
      attribute = static_cast<uint8_t>((attribute & 0xF0) | b);
    } else if (b < kCrunchedNewRow) {
      attribute = static_cast<uint8_t>((attribute & 0x8F) | ((b - kCrunchedBackground) << 4));
    } else if (b == kCrunchedNewRow) {
      // The page is exactly 25 rows, so the row start stops at its end.
      if (rowStart < kCrunchedPageBytes) {
        rowStart = static_cast<uint16_t>(rowStart + kCrunchedRowBytes);
      }
      position = rowStart;
    } else if (b == kCrunchedBlankRun) {
      if (length - next < 1) break;
      uint8_t n = source[next++];
      PutRun(destination, position, n, ' ', attribute);
    } else if (b == kCrunchedCharRun) {
      if (length - next < 2) break;
      uint8_t n = source[next++];
      uint8_t c = source[next++];
      PutRun(destination, position, n, c, attribute);
    } else if (b == kCrunchedBlink) {
      attribute = static_cast<uint8_t>(attribute ^ 0x80);
    }
    // 28..31: no effect.
  }
}
