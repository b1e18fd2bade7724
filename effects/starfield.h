// The rotating starfield: 400 stars flying toward the viewer, swinging about
// the viewing axis, until Esc; then the closing band inside the same loop.
#pragma once

#include <cstdint>

struct Star {
  int16_t x, y, z;
};
constexpr int16_t kStars = 400;

extern int16_t BandHalfHeight;
extern bool StarsEnd;
extern uint8_t LastKey;

void StarLoop();
