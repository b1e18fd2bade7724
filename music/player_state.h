// What the tests read of the module player; the show never asks, so this is
// not part of the player's service (music/player.h).
#pragma once

#include <cstdint>

bool PlayerActive();
bool PlayerPlaying();
// The song position of the frame mixed last.
int16_t PlayerPosition();
// libxmp's player volume (0..200, 100 normal) in effect; -1 when not playing.
int PlayerMixVolume();
