#include "host/render/frame_rgb.h"

namespace render {

void FrameToRgb(const uint8_t* frame, const uint8_t* dac, uint8_t* rgb) {
  uint8_t palette[kDacBytes];
  for (int i = 0; i < kDacBytes; i++) palette[i] = Dac8(dac[i]);
  for (int i = 0; i < kFramePixels; i++) {
    const uint8_t* colour = palette + frame[i] * 3;
    rgb[i * 3] = colour[0];
    rgb[i * 3 + 1] = colour[1];
    rgb[i * 3 + 2] = colour[2];
  }
}

void FrameToRgba(const uint8_t* frame, const uint8_t* dac, uint8_t* rgba) {
  uint8_t palette[kDacBytes];
  for (int i = 0; i < kDacBytes; i++) palette[i] = Dac8(dac[i]);
  for (int i = 0; i < kFramePixels; i++) {
    const uint8_t* colour = palette + frame[i] * 3;
    rgba[i * 4] = colour[0];
    rgba[i * 4 + 1] = colour[1];
    rgba[i * 4 + 2] = colour[2];
    rgba[i * 4 + 3] = 255;
  }
}

}  // namespace render
