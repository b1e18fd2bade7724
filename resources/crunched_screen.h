// The crunched screen: a byte stream that paints 80x25 colour text cells.
// Codes below 32 set the colour, start a new row, repeat cells or toggle blink;
// every other byte is a character shown in the current attribute.
#pragma once

#include <cstdint>

#include "platform/vga.h"

// Bytes of one 80x25 text page (two bytes per cell) and of one of its rows.
constexpr uint16_t kCrunchedPageBytes = vga::kTextBytes;
constexpr uint16_t kCrunchedRowBytes = pc::kTextColumns * 2;

// Stream codes.
constexpr uint8_t kCrunchedBackground = 16;  // 16..23: background 0..7
constexpr uint8_t kCrunchedNewRow = 24;
constexpr uint8_t kCrunchedBlankRun = 25;  // n: n + 1 blanks
constexpr uint8_t kCrunchedCharRun = 26;   // n, c: n + 1 cells of c
constexpr uint8_t kCrunchedBlink = 27;
constexpr uint8_t kCrunchedFirstChar = 32;

// Decodes `length` bytes of `source` into text cells from `destination` on.
// The attribute starts at 0 on every call. Nothing beyond `length` is read: a
// run whose operands the length cuts off is not drawn. Cells that would land
// past the 4000 bytes of the page are counted but not stored.
void DrawCrunchedScreen(const uint8_t* source, uint8_t* destination, uint16_t length);
