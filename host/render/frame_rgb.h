// Colours as the VGA's DAC makes them, and the mode 13h frame as RGB pictures.
#pragma once

#include <cstdint>

namespace render {

inline constexpr int kFrameWidth = 320, kFrameHeight = 200;
inline constexpr int kFramePixels = kFrameWidth * kFrameHeight;
inline constexpr int kDacBytes = 768;

// A 6-bit DAC component as 8 bits: v*255/63 rounded, so 63 is full white.
constexpr uint8_t Dac8(uint8_t v) {
  return static_cast<uint8_t>(((v & 63) * 255 + 31) / 63);
}

// The 320x200 frame through the 256 colour registers: 3 bytes (R, G, B) or 4 bytes (R, G, B,
// 255) a pixel, rows top to bottom.
void FrameToRgb(const uint8_t* frame, const uint8_t* dac, uint8_t* rgb);
void FrameToRgba(const uint8_t* frame, const uint8_t* dac, uint8_t* rgba);

}  // namespace render
