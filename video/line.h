// Straight lines of one colour between two end points, both included, by
// integer stepping along the longer axis.
#pragma once

#include <cstdint>

#include "video/screen.h"

int16_t Sign(int16_t v);
void DrawLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t colour, ScreenBuffer target);
