// The 20x20 font: 62 glyphs for codes 32..93, column-major, and text drawn
// with it on the VGA frame.
#pragma once

#include <cstdint>
#include <string>

constexpr uint32_t kFontBytes = 24800;
constexpr uint32_t kGlyphBytes = 400;
constexpr int16_t kGlyphSize = 20;
constexpr uint8_t kFirstGlyphCode = 32;  // space
constexpr uint8_t kLastGlyphCode = 93;   // ]

extern uint8_t* FontBuffer;

// The 400 bytes of the glyph of code c in the FontBuffer: pixel (column j,
// row k) is byte 20j + k. A code without a glyph gets the space glyph, so no
// text can address bytes outside the FontBuffer.
const uint8_t* Glyph(uint8_t c);

// Writes the text on the VGA frame, character i in columns x + 20i ..
// x + 20i + 19 and rows y .. y + 19, every pixel of every cell.
void DrawText(int16_t x, int16_t y, const std::string& text);
