/*
 * Draws lines with an error term that chooses at each step between a straight and a diagonal move.
 */
#include "video/line.h"

int16_t Sign(int16_t v) {
  return v < 0 ? -1 : (v > 0 ? 1 : 0);
}

void DrawLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t colour, ScreenBuffer target) {
  int16_t dx = static_cast<int16_t>(x2 - x1);
  int16_t dy = static_cast<int16_t>(y2 - y1);
  int16_t diagX = Sign(dx), diagY = Sign(dy);
  int16_t adx = static_cast<int16_t>(dx < 0 ? -dx : dx);
  int16_t ady = static_cast<int16_t>(dy < 0 ? -dy : dy);
  int16_t straightX, straightY, major, minor;
  if (adx > ady) {
    straightX = diagX, straightY = 0, major = adx, minor = ady;
  } else {
    // Ties go to the y branch: a 45-degree line steps diagonally every time.
    straightX = 0, straightY = diagY, major = ady, minor = adx;
  }
  // Half the major length centres the steps: from (0,0) to (4,2) error starts at 2 and the pixels
  // are (0,0), (1,1), (2,1), (3,2), (4,2).
  int16_t error = static_cast<int16_t>(major >> 1);
  int16_t x = x1, y = y1;
  // Equal end points give one pixel. Nothing is clipped, so y must stay a valid row for PutPixel.
  for (int16_t i = 0; i <= major; i++) {
    PutPixel(x, y, colour, target);
    error = static_cast<int16_t>(error + minor);
    if (error < major) {
      x = static_cast<int16_t>(x + straightX);
      y = static_cast<int16_t>(y + straightY);
    } else {
      error = static_cast<int16_t>(error - major);
      x = static_cast<int16_t>(x + diagX);
      y = static_cast<int16_t>(y + diagY);
    }
  }
}
