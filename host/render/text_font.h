// The code page 437 font of the text mode: 256 glyphs of 8x16 pixels, one byte a scan line,
// bit 7 the leftmost pixel. The ninth column of a cell is added when drawing.
#pragma once

#include <cstdint>

namespace render {

inline constexpr int kGlyphLines = 16;
extern const uint8_t TextFont[256 * kGlyphLines];

// The line and block characters C0..DF continue their eighth column into the ninth, so that
// horizontal lines join across cells; every other glyph leaves the ninth column blank.
constexpr bool RepeatsEighthColumn(uint8_t code) {
  return code >= 0xC0 && code <= 0xDF;
}

}  // namespace render
