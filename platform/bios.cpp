#include "platform/bios.h"

#include <cstring>

#include "platform/console.h"
#include "platform/host.h"
#include "platform/trace.h"
#include "platform/vga.h"

namespace bios {
namespace {

int Mode = kTextMode;

// The 16 colours of the CGA as the VGA BIOS loads them.
constexpr uint8_t kCga[16][3] = {{0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},
                                 {42, 0, 0},   {42, 0, 42},  {42, 21, 0},  {42, 42, 42},
                                 {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
                                 {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}};
constexpr uint8_t kGreys[16] = {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};
// The hue wheel of mode 13h: three intensities, three saturations, five levels each.
constexpr uint8_t kLevels[3][3][5] = {
    {{0, 16, 31, 47, 63}, {31, 39, 47, 55, 63}, {45, 49, 54, 58, 63}},
    {{0, 7, 14, 21, 28}, {14, 17, 21, 24, 28}, {20, 22, 24, 26, 28}},
    {{0, 4, 8, 12, 16}, {8, 10, 12, 14, 16}, {11, 12, 13, 15, 16}}};

void HueRamp(const uint8_t v[5], uint8_t* out) {
  // 24 steps around the wheel, starting at blue: red rises, blue falls, green
  // rises, red falls, blue rises, green falls.
  int r = 0, g = 0, b = 4;
  const int moves[6][2] = {{0, +1}, {2, -1}, {1, +1}, {0, -1}, {2, +1}, {1, -1}};
  int* comp[3] = {&r, &g, &b};
  int n = 0;
  for (const auto& m : moves) {
    for (int k = 0; k < 4; k++) {
      out[n * 3 + 0] = v[r];
      out[n * 3 + 1] = v[g];
      out[n * 3 + 2] = v[b];
      n++;
      *comp[m[0]] += m[1];
    }
  }
}

}  // namespace

void DefaultPalette(int mode, uint8_t dac[pc::kDacBytes]) {
  std::memset(dac, 0, pc::kDacBytes);
  if (mode == kGraphicsMode) {
    for (int i = 0; i < 16; i++) std::memcpy(&dac[i * 3], kCga[i], 3);
    for (int i = 0; i < 16; i++)
      dac[(16 + i) * 3] = dac[(16 + i) * 3 + 1] = dac[(16 + i) * 3 + 2] = kGreys[i];
    int index = 32;
    for (int intensity = 0; intensity < 3; intensity++) {
      for (int saturation = 0; saturation < 3; saturation++) {
        HueRamp(kLevels[intensity][saturation], &dac[index * 3]);
        index += 24;
      }
    }
  } else {
    // The 64 colours of the EGA in the first 64 registers: bits 0..2 add 42
    // to blue, green, red, bits 3..5 add 21.
    for (int i = 0; i < 64; i++) {
      dac[i * 3 + 0] = ((i >> 2) & 1) * 42 + ((i >> 5) & 1) * 21;
      dac[i * 3 + 1] = ((i >> 1) & 1) * 42 + ((i >> 4) & 1) * 21;
      dac[i * 3 + 2] = (i & 1) * 42 + ((i >> 3) & 1) * 21;
    }
  }
}

void SetVideoMode(int mode) {
  Mode = mode;
  uint8_t dac[pc::kDacBytes];
  DefaultPalette(mode, dac);
  vga::LoadDac(dac);
  if (mode == kGraphicsMode) {
    std::memset(vga::FrameMemory(), 0, vga::kFrameWindowBytes);
  } else {
    vga::BlankText();
    console::ModeReset();
  }
  trace::Event(mode == kGraphicsMode ? "mode 13" : "mode 03");
  pc::TheHost().ModeSet(mode);
  if (mode == kTextMode) console::TextMemoryChanged();
}

int VideoMode() {
  return Mode;
}

void ResetForTest() {
  Mode = kTextMode;
}

}  // namespace bios
