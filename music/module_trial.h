// A module played through with no card: loaded as the player loads it, then
// mixed. What the fuzz target runs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Mixes up to `seconds` of the song at 44.1 kHz (stereo 16-bit, or 8-bit
// mono when `eightBit`), into `pcm` when it is given; answers the bytes
// mixed, -1 when the module cannot be played.
long TryModule(const uint8_t* data, size_t size, int seconds, bool eightBit,
               std::vector<uint8_t>* pcm = nullptr);

// The same bytes handed to libxmp as they are, none of the checks and
// mending above: what libxmp alone makes of them, for the comparison of the
// two. Only for bytes libxmp is known to survive.
long TryModuleAlone(const uint8_t* data, size_t size, int seconds, bool eightBit,
                    std::vector<uint8_t>* pcm = nullptr);
