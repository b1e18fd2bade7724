#include "platform/random.h"

#include <ctime>

namespace rnd {
namespace {
uint32_t Seed = 0;
bool Fixed = false;
uint32_t FixedSeed = 0;
}  // namespace

void Randomize() {
  if (Fixed) {
    Seed = FixedSeed;
    return;
  }
  // The time of day, as DOS reports it: hours, minutes, seconds, hundredths.
  timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  std::tm tm;
  localtime_r(&ts.tv_sec, &tm);
  uint32_t hundredths = static_cast<uint32_t>(ts.tv_nsec / 10000000);
  Seed = (static_cast<uint32_t>(tm.tm_hour) << 24 | static_cast<uint32_t>(tm.tm_min) << 16) |
         (static_cast<uint32_t>(tm.tm_sec) << 8 | hundredths);
}

uint16_t Random(uint16_t range) {
  // The run-time library's generator: seed * 134775813 + 1, scaled by the range.
  Seed = Seed * 134775813u + 1u;
  return static_cast<uint16_t>((static_cast<uint64_t>(Seed) * range) >> 32);
}

void SetFixedSeed(uint32_t seed) {
  Fixed = true;
  FixedSeed = seed;
}

void ClearFixedSeed() {
  Fixed = false;
}

void ResetForTest() {
  Seed = 0;
  Fixed = false;
  FixedSeed = 0;
}

}  // namespace rnd
