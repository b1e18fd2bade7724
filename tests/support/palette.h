// The 256 colours of the DAC as the show reads them back (r, g, b per
// colour, 6 bits each).
#pragma once

#include <cstdint>
#include <vector>

#include "video/palette.h"

inline std::vector<uint8_t> DacSnapshot() {
  std::vector<uint8_t> d;
  d.reserve(768);
  for (int i = 0; i <= 255; i++) {
    uint8_t r, g, b;
    GetDacEntry(static_cast<uint8_t>(i), r, g, b);
    d.insert(d.end(), {r, g, b});
  }
  return d;
}
