// The BIOS video service (interrupt 10h, function 0): mode 13h and mode 03h.
// A mode set clears video memory and loads that mode's default colours.
#pragma once

#include <cstdint>

namespace bios {

constexpr int kGraphicsMode = 0x13;
constexpr int kTextMode = 0x03;

void SetVideoMode(int mode);
int VideoMode();

// The standard default colour registers of a mode (768 bytes, 6-bit values).
void DefaultPalette(int mode, uint8_t dac[768]);

// Back to the power-on mode (tests).
void ResetForTest();

}  // namespace bios
