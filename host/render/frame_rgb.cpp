/*
 * Turns an indexed frame into RGB or RGBA bytes through one shared template, so both layouts get
 * identical colours.
 */
#include "host/render/frame_rgb.h"

namespace render {
namespace {

// Three bytes a pixel, or four with an opaque alpha.
template <int kBytes>
void Convert(const uint8_t* frame, const uint8_t* dac, uint8_t* out) {
  uint8_t palette[kDacBytes];
  // Widening the 768 components once up front costs far less than converting three for each of the
  // 64000 pixels.
  for (int i = 0; i < kDacBytes; i++) palette[i] = Dac8(dac[i]);
  for (int i = 0; i < kFramePixels; i++, out += kBytes) {
    const uint8_t* colour = palette + frame[i] * 3;
    out[0] = colour[0];
    out[1] = colour[1];
    out[2] = colour[2];
    if constexpr (kBytes == 4) out[3] = 255;
  }
}

}  // namespace

void FrameToRgb(const uint8_t* frame, const uint8_t* dac, uint8_t* rgb) {
  Convert<3>(frame, dac, rgb);
}

void FrameToRgba(const uint8_t* frame, const uint8_t* dac, uint8_t* rgba) {
  Convert<4>(frame, dac, rgba);
}

}  // namespace render
