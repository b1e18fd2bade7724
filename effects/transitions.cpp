#include "effects/transitions.h"

#include "effects/starfield.h"
#include "music/music_state.h"
#include "music/player.h"
#include "video/line.h"
#include "video/screen.h"

namespace {

constexpr uint8_t kLineColour = 250;
constexpr uint8_t kBackground = 255;

// The volume is always worked out; only a show with music hands it on.
void PassVolume(uint8_t volume) {
  if (MusicEnabled) SetMasterVolume(volume);
}

}  // namespace

// The decimal factor 0.6464, not 64/99: counter 99 gives 63.9936, volume 63.
uint8_t VolumeOf(int16_t counter) {
  return static_cast<uint8_t>(counter * 0.6464);
}

void SweepStep(int16_t i) {
  // Row 99 grows from the left edge, row 100 from the right, 4 pixels a frame.
  DrawLine(static_cast<int16_t>(4 * i), 99, static_cast<int16_t>(4 * i + 3), 99, kLineColour,
           VgaFrame);
  DrawLine(static_cast<int16_t>(319 - 4 * i), 100, static_cast<int16_t>(316 - 4 * i), 100,
           kLineColour, VgaFrame);
}

void OpeningSweep() {
  for (int16_t i = 0; i <= 79; i++) {
    WaitRetrace();
    SweepStep(i);
  }
}

void StartMusic() {
  if (!MusicEnabled) return;
  SetMasterVolume(0);
  StartPlaying(1);
}

void RevealStep(int16_t i) {
  auto top = static_cast<int16_t>(99 - i);
  auto bottom = static_cast<int16_t>(100 + i);
  for (int16_t x = 0; x <= 319; x++) {
    PutPixel(x, top, GetPixel(x, top, VirtualScreen), VgaFrame);
    PutPixel(x, bottom, GetPixel(x, bottom, VirtualScreen), VgaFrame);
  }
  // The white edges move one row outward; the last frame reaches rows 0 and
  // 199 and leaves the picture whole.
  if (i < 99) {
    DrawLine(0, static_cast<int16_t>(top - 1), 319, static_cast<int16_t>(top - 1), kLineColour,
             VgaFrame);
    DrawLine(0, static_cast<int16_t>(bottom + 1), 319, static_cast<int16_t>(bottom + 1),
             kLineColour, VgaFrame);
  }
  PassVolume(VolumeOf(i));
}

void PictureReveal() {
  for (int16_t i = 0; i <= 99; i++) {
    WaitRetrace();
    RevealStep(i);
  }
}

void ClosingBand() {
  int16_t h = BandHalfHeight;
  DrawLine(0, static_cast<int16_t>(h + 100), 319, static_cast<int16_t>(h + 100), kLineColour,
           VirtualScreen);
  DrawLine(0, static_cast<int16_t>(99 - h), 319, static_cast<int16_t>(99 - h), kLineColour,
           VirtualScreen);
  PassVolume(VolumeOf(h));
  BandHalfHeight = static_cast<int16_t>(h - 1);
  if (BandHalfHeight < 0) StarsEnd = true;
}

void CollapseStep(int16_t j) {
  DrawLine(static_cast<int16_t>(j + 160), 99, static_cast<int16_t>(j + 160), 100, kBackground,
           VgaFrame);
  DrawLine(static_cast<int16_t>(159 - j), 99, static_cast<int16_t>(159 - j), 100, kBackground,
           VgaFrame);
}

void LineCollapse() {
  // Columns 159 and 160 are never erased: the 2x2 dot waits for the fade.
  for (int16_t j = 159; j >= 1; j--) {
    WaitRetrace();
    CollapseStep(j);
  }
}
