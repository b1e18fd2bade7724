// The BIOS video service (interrupt 10h, function 0): mode 13h and mode 03h.
// A mode set clears video memory and loads that mode's default colours.
#pragma once

#include <cstdint>

#include "platform/screen.h"

namespace bios {

constexpr int kGraphicsMode = pc::kGraphicsMode;
constexpr int kTextMode = pc::kTextMode;

void SetVideoMode(int mode);
int VideoMode();

// The standard default colour registers of a mode (6-bit values).
void DefaultPalette(int mode, uint8_t dac[pc::kDacBytes]);

// Back to the power-on mode (tests).
void ResetForTest();

}  // namespace bios
