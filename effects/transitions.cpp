#include "effects/transitions.h"

#include "demo/music_state.h"
#include "effects/starfield.h"
#include "music/player.h"
#include "video/screen.h"

// Placeholders until the effects land: each takes its number of retraces.
void OpeningSweep() {
  for (int16_t i = 0; i <= 79; i++) WaitRetrace();
}
void StartMusic() {
  if (!MusicEnabled) return;
  SetMasterVolume(0);
  StartPlaying(1);
}
void PictureReveal() {
  for (int16_t i = 0; i <= 99; i++) {
    WaitRetrace();
    if (MusicEnabled) SetMasterVolume(VolumeOf(i));
  }
}
void ClosingBand() {
  if (MusicEnabled) SetMasterVolume(VolumeOf(BandHalfHeight));
  BandHalfHeight--;
  if (BandHalfHeight < 0) StarsEnd = true;
}
void LineCollapse() {
  for (int16_t j = 159; j >= 1; j--) WaitRetrace();
}
uint8_t VolumeOf(int16_t counter) { return static_cast<uint8_t>(counter * 0.6464); }
