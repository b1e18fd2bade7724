// The title picture: a 320x200 PCX with its 256-colour palette.
#pragma once

#include <cstdint>

#include "video/screen.h"

bool LoadPicture(int16_t index, ScreenBuffer target, bool loadPalette);
