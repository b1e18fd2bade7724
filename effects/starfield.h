// The rotating starfield: 400 stars flying toward the viewer, swinging about
// the viewing axis, until Esc; then the closing band inside the same loop.
#pragma once

#include <cstdint>

struct Star {
  int16_t x, y, z;
};
struct ScreenPoint {
  int16_t sx, sy;
};
constexpr int16_t kStars = 400;

// Star n of the show is entry n - 1 of each table.
extern Star BaseStars[kStars];
extern Star RotatedStars[kStars];
extern ScreenPoint ProjectedStars[kStars];

// Half-height of the band in which stars are plotted: 99 while the field
// runs, lowered by the closing band down to -1.
extern int16_t BandHalfHeight;
extern int16_t StarAngle;   // whole degrees, 0..360
extern int16_t SwingPhase;  // 0..360
extern bool StarsClosing;   // an Esc has been read; never cleared
extern bool StarsEnd;       // the closing band has shrunk below 0
extern uint8_t LastKey;

// Nearest integer, halves away from zero (the run-time library's Round).
int16_t RoundToInt(double v);

void InitStars();
void RotateStars(int16_t angle);
void ProjectStars();
void PlotStars();
void AdvanceStars();
// The swing: the phase one degree on (360 is followed by 0) and the angle
// 180 x sine(phase) + 180.
void AdvanceSwing();

// The star phase's set-up: last key, stars, palette, first rotation, state.
void StartStars();
// One frame of the loop, without the end test: closing step, stars, retrace,
// copy, movement, clear, swing, key.
void StarFrame();
void StarLoop();
