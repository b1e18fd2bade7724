// The 20x20 font: 62 glyphs for codes 32..93, column-major, and text drawn
// with it on the VGA frame.
#pragma once

#include <cstdint>
#include <string>

constexpr uint32_t kFontBytes = 24800;
extern uint8_t* FontBuffer;

void DrawText(int16_t x, int16_t y, const std::string& text);
