#include "video/font.h"

#include "video/screen.h"

uint8_t* FontBuffer = nullptr;

const uint8_t* Glyph(uint8_t c) {
  // Codes outside 32..93 would address bytes before or after the font: a
  // loose text file may hold any byte, and those draw as a space.
  if (c < kFirstGlyphCode || c > kLastGlyphCode) c = kFirstGlyphCode;
  return FontBuffer + (c - kFirstGlyphCode) * kGlyphBytes;
}

void DrawText(int16_t x, int16_t y, const std::string& text) {
  for (size_t i = 0; i < text.size(); i++) {
    const uint8_t* glyph = Glyph(static_cast<uint8_t>(text[i]));
    auto left = static_cast<int16_t>(x + kGlyphSize * static_cast<int16_t>(i));
    for (int16_t j = 0; j <= 19; j++) {
      for (int16_t k = 0; k <= 19; k++) {
        PutPixel(static_cast<int16_t>(left + j), static_cast<int16_t>(y + k),
                 glyph[kGlyphSize * j + k], VgaFrame);
      }
    }
  }
}
