#include "video/font.h"

#include "video/screen.h"

uint8_t* FontBuffer = nullptr;

void DrawText(int16_t x, int16_t y, const std::string& text) {
  for (size_t i = 0; i < text.size(); i++) {
    auto c = static_cast<uint8_t>(text[i]);
    for (int16_t j = 0; j <= 19; j++) {
      for (int16_t k = 0; k <= 19; k++) {
        PutPixel(static_cast<int16_t>(x + 20 * i + j), static_cast<int16_t>(y + k),
                 FontBuffer[(c - 32) * 400 + 20 * j + k], VgaFrame);
      }
    }
  }
}
