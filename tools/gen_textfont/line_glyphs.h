// The line, block and shade characters of code page 437, drawn on the 8x16 grid so that they
// join the same characters in the cells around them.
#pragma once

#include <cstdint>

// Draws the glyph of Unicode character u into 16 scan lines (bit 7 the leftmost pixel).
// Answers false when u is not one of the characters drawn here.
bool DrawLineGlyph(char16_t u, uint8_t* lines);
