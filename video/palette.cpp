/*
 * Moves colours between the DAC and memory through its ports. SavePalette has to run before
 * RestorePalette, which would otherwise write zeros, that is black.
 */
#include "video/palette.h"

#include "platform/vga.h"
#include "video/screen.h"

uint8_t SavedPalette[vga::kDacBytes];

void SetDacEntry(uint8_t index, uint8_t red, uint8_t green, uint8_t blue) {
  // The index goes first; the DAC then takes red, green and blue in that order.
  vga::OutPortB(vga::kDacWriteIndex, index);
  vga::OutPortB(vga::kDacData, red);
  vga::OutPortB(vga::kDacData, green);
  vga::OutPortB(vga::kDacData, blue);
}

void GetDacEntry(uint8_t index, uint8_t& red, uint8_t& green, uint8_t& blue) {
  vga::OutPortB(vga::kDacReadIndex, index);
  red = vga::InPortB(vga::kDacData);
  green = vga::InPortB(vga::kDacData);
  blue = vga::InPortB(vga::kDacData);
}

void SavePalette() {
  for (int16_t i = 0; i <= 255; i++) {
    GetDacEntry(static_cast<uint8_t>(i), SavedPalette[3 * i], SavedPalette[3 * i + 1],
                SavedPalette[3 * i + 2]);
  }
}

void RestorePalette() {
  WaitRetrace();
  for (int16_t i = 0; i <= 255; i++) {
    SetDacEntry(static_cast<uint8_t>(i), SavedPalette[3 * i], SavedPalette[3 * i + 1],
                SavedPalette[3 * i + 2]);
  }
}

void FadeToBlack() {
  // A component has 6 bits, at most 63, so 64 passes bring it to 0; a 40 gets there in pass 40.
  // SavedPalette is untouched, so RestorePalette can undo the fade.
  for (int16_t pass = 1; pass <= 64; pass++) {
    WaitRetrace();
    for (int16_t i = 0; i <= 255; i++) {
      uint8_t r, g, b;
      GetDacEntry(static_cast<uint8_t>(i), r, g, b);
      if (r > 0) r--;
      if (g > 0) g--;
      if (b > 0) b--;
      SetDacEntry(static_cast<uint8_t>(i), r, g, b);
    }
  }
}
