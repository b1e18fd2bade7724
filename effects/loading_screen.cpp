#include "effects/loading_screen.h"

#include <cstring>

#include "effects/trig_table.h"
#include "platform/keyboard.h"
#include "video/font.h"
#include "video/line.h"
#include "video/palette.h"
#include "video/screen.h"

uint8_t* ScrollText = nullptr;

int16_t LoadCount = 0;
int16_t ScrollIndex = 1;
int16_t BarColumn = 0;
uint8_t BarColour = 100;
int16_t BarRun = 1;
int16_t FadeCount = 1;
bool LoadingDone = false;

namespace {

constexpr int16_t kScrollTop = 132, kScrollBottom = 151;
constexpr int16_t kBarTop = 158, kBarBottom = 167;
constexpr int16_t kLabelY = 174;
constexpr uint8_t kFirstCycled = 238, kLastCycled = 245;

void FadeStep() {
  for (int e = 0; e <= 255; e++) {
    uint8_t c[3];
    GetDacEntry(static_cast<uint8_t>(e), c[0], c[1], c[2]);
    for (uint8_t& v : c) {
      // Lowered by 2, not below 0: 1 first becomes 0.
      if (v == 1) v = 0;
      if (v > 0) v -= 2;
    }
    SetDacEntry(static_cast<uint8_t>(e), c[0], c[1], c[2]);
  }
}

}  // namespace

void CycleColours() {
  uint8_t r, g, b;
  GetDacEntry(kLastCycled, r, g, b);
  for (int k = kLastCycled - 1; k >= kFirstCycled; k--) {
    uint8_t kr, kg, kb;
    GetDacEntry(static_cast<uint8_t>(k), kr, kg, kb);
    SetDacEntry(static_cast<uint8_t>(k + 1), kr, kg, kb);
  }
  SetDacEntry(kFirstCycled, r, g, b);
}

void ScrollStep(int16_t s) {
  uint8_t* frame = FrameBytes(VgaFrame);
  const uint8_t* glyph = Glyph(ScrollText[ScrollIndex - 1]);
  for (int16_t y = kScrollTop; y <= kScrollBottom; y++) {
    // Pixels 4..319 to 0..315, copied in ascending order.
    uint8_t* row = frame + RowOffsets[y];
    std::memmove(row, row + 4, 316);
    for (int16_t x = 316; x <= 319; x++) {
      int16_t column = static_cast<int16_t>(4 * s + (x - 316));
      PutPixel(x, y, glyph[kGlyphSize * column + (y - kScrollTop)], VgaFrame);
    }
  }
}

void ResetLoadingScreen() {
  LoadCount = 0;
  ScrollIndex = 1;
  BarColumn = 0;
  BarColour = 100;
  BarRun = 1;
  FadeCount = 1;
  LoadingDone = false;
}

void LoadingIteration() {
  CycleColours();
  for (int16_t s = 0; s <= 4; s++) {
    WaitRetrace();
    ScrollStep(s);
  }
  CycleColours();

  if (LoadCount < kTrigEntries) {
    if (LoadCount == 0) DrawText(0, kLabelY, "  LOADING DATA  ");
    if (LoadCount == 360) DrawText(10, kLabelY, " PRESS ANY KEY ");
    BuildTrigEntry(LoadCount);
    // At most one column per iteration, while the column stays within
    // LoadCount * 319 / 360: 320 columns over 361 entries.
    if (360 * BarColumn <= 319 * LoadCount) {
      DrawLine(BarColumn, kBarTop, BarColumn, kBarBottom, BarColour, VgaFrame);
      BarColumn++;
      BarRun++;
      if (BarRun > 5) {
        BarRun = 1;
        BarColour++;
      }
    }
    LoadCount++;
  }

  ScrollIndex++;
  if (ScrollIndex > kScrollTextLength) ScrollIndex = 1;

  // During the build a waiting key is thrown away, one per iteration; once
  // the table is complete a waiting key starts the fade and stays unread.
  if (LoadCount < kTrigEntries && keyboard::KeyPressed()) keyboard::ReadKey();
  if (keyboard::KeyPressed() && LoadCount == kTrigEntries) {
    WaitRetrace();
    FadeStep();
    FadeCount++;
    if (FadeCount == 65) LoadingDone = true;
  }
}

void LoadingScreen() {
  ResetLoadingScreen();
  while (!LoadingDone) LoadingIteration();
  // The key that started the fade.
  keyboard::ReadKey();
}
