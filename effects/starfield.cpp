/*
 * Animates the starfield by drawing each frame off screen and copying it to the display after the
 * retrace wait. Base stars keep their x and y while z changes; from them come rotated positions,
 * then projected points, then pixels. Every rotation starts again from the base positions, so
 * rounding errors don't build up. StartStars must run before the first frame, with TrigTable
 * already filled.
 */
#include "effects/starfield.h"

#include <cmath>

#include "effects/transitions.h"
#include "effects/trig_table.h"
#include "platform/keyboard.h"
#include "platform/random.h"
#include "platform/vga.h"
#include "video/palette.h"
#include "video/screen.h"

Star BaseStars[kStars];
Star RotatedStars[kStars];
ScreenPoint ProjectedStars[kStars];

int16_t BandHalfHeight = 99;
int16_t StarAngle = 180;
int16_t SwingPhase = 0;
bool StarsClosing = false;
bool StarsEnd = false;
uint8_t LastKey = 0;

int16_t RoundToInt(double v) {
  // Round: halves away from zero (not to even). The fraction left by the
  // truncating conversion is exact, so the test against one half is too.
  auto whole = static_cast<int32_t>(v);
  double fraction = v - whole;
  if (fraction >= 0.5) whole++;
  if (fraction <= -0.5) whole--;
  return static_cast<int16_t>(whole);
}

void InitStars() {
  rnd::Randomize();
  for (int16_t n = 0; n < kStars; n++) {
    Star& s = BaseStars[n];
    do {
      s.x = static_cast<int16_t>(rnd::Random(320) - 160);
      s.y = static_cast<int16_t>(rnd::Random(320) - 160);
    } while (s.x == 0 || s.y == 0);
    // Depths start as 1 to 400, one star at each, and never 0, because ProjectStars divides by
    // them.
    s.z = static_cast<int16_t>(n + 1);
  }
}

void RotateStars(int16_t angle) {
  if (angle <= 0) {
    for (int16_t n = 0; n < kStars; n++) RotatedStars[n] = BaseStars[n];
    return;
  }
  double s = TrigTable[angle].sine;
  double c = TrigTable[angle].cosine;
  for (int16_t n = 0; n < kStars; n++) {
    const Star& b = BaseStars[n];
    double cx = c * b.x, sy = s * b.y;
    double sx = s * b.x, cy = c * b.y;
    RotatedStars[n] = {RoundToInt(cx - sy), RoundToInt(sx + cy), b.z};
  }
}

void ProjectStars() {
  for (int16_t n = 0; n < kStars; n++) {
    const Star& r = RotatedStars[n];
    // 16-bit products; the division truncates toward zero like IDIV.
    auto x128 = static_cast<int16_t>(r.x * 128);
    // Rotation can stretch a coordinate to about 226 at most, and 226 * 128 = 28928 still fits 16
    // bits.
    auto y128 = static_cast<int16_t>(r.y * 128);
    ProjectedStars[n].sx = static_cast<int16_t>(x128 / r.z + 160);
    ProjectedStars[n].sy = static_cast<int16_t>(y128 / r.z + 100);
  }
}

void PlotStars() {
  int16_t h = BandHalfHeight;
  for (int16_t n = 0; n < kStars; n++) {
    ScreenPoint p = ProjectedStars[n];
    // With h = 99 rows 1 to 198 pass; with h = -1 no row does.
    if (p.sx <= 0 || p.sx >= vga::kWidth || p.sy <= 99 - h || p.sy >= h + 100) continue;
    int16_t z = BaseStars[n].z;
    uint8_t colour = z > 300 ? 168 : (z > 100 ? 167 : 166);
    PutPixel(p.sx, p.sy, colour, VirtualScreen);
  }
}

void AdvanceStars() {
  for (int16_t n = 0; n < kStars; n++) {
    int16_t z = static_cast<int16_t>(BaseStars[n].z - 2);
    // Wraps to the far end: 2 becomes 0 and then 400, 1 becomes -1 and then 399, so depths stay
    // distinct.
    if (z < 1) z = static_cast<int16_t>(z + 400);
    BaseStars[n].z = z;
  }
}

void AdvanceSwing() {
  SwingPhase = static_cast<int16_t>(SwingPhase + 1);
  if (SwingPhase > 360) SwingPhase = 0;
  StarAngle = RoundToInt(180.0 * TrigTable[SwingPhase].sine + 180.0);
}

void StartStars() {
  LastKey = 0;
  InitStars();
  RestorePalette();
  // Fills RotatedStars before the first ProjectStars, which would otherwise divide by a z of 0.
  RotateStars(180);
  BandHalfHeight = 99;
  StarAngle = 180;
  SwingPhase = 0;
  StarsClosing = false;
  StarsEnd = false;
}

void StarFrame() {
  // Comes before plotting so that stars stay inside the edge lines it has just drawn.
  if (StarsClosing) ClosingBand();
  ProjectStars();
  PlotStars();
  WaitRetrace();
  CopyBuffer(VirtualScreen, VgaFrame);
  AdvanceStars();
  RotateStars(StarAngle);
  ClearBuffer(VirtualScreen, 255);
  AdvanceSwing();
  if (keyboard::KeyPressed()) {
    LastKey = keyboard::ReadKey();
    if (LastKey == keyboard::kEscCode) StarsClosing = true;
  }
}

void StarLoop() {
  StartStars();
  for (;;) {
    StarFrame();
    if (StarsEnd) break;
  }
}
