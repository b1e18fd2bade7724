// The pseudo-random generator of the run-time library: a 32-bit linear
// congruential generator, seeded from the time of day unless the host fixes it.
#pragma once

#include <cstdint>

namespace rnd {

void Randomize();
// Uniform in 0 .. range-1 (0 when range is 0).
uint16_t Random(uint16_t range);
void SetFixedSeed(uint32_t seed);
void ClearFixedSeed();
// No fixed seed and the state of a fresh program (tests).
void ResetForTest();

}  // namespace rnd
