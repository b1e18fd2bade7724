// The end screen of the show, in the crunched screen encoding (see
// resources/crunched_screen.h). Generated from data/endscreen.txt by
// tools/endscreen.
#pragma once

#include <cstdint>

extern const uint8_t EndScreenData[];
extern const uint16_t EndScreenLength;
