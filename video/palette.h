// The 256 colour registers: single registers through the DAC ports, one saved
// copy of the whole palette, and the fade to black.
#pragma once

#include <cstdint>

#include "platform/vga.h"

extern uint8_t SavedPalette[vga::kDacBytes];

void SetDacEntry(uint8_t index, uint8_t red, uint8_t green, uint8_t blue);
void GetDacEntry(uint8_t index, uint8_t& red, uint8_t& green, uint8_t& blue);
void SavePalette();
void RestorePalette();
void FadeToBlack();
