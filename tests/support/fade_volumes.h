// The music volume at each fade counter 0..99: the integer part of
// counter x 0.6464, written out once from exact decimal arithmetic so that
// the tests do not re-run the formula under test. No counter below 625 makes
// the product a whole number, so no entry sits on a rounding edge.
#pragma once

#include <cstdint>

constexpr uint8_t kFadeVolumes[100] = {
    0,  0,  1,  1,  2,  3,  3,  4,  5,  5,  6,  7,  7,  8,  9,  9,  10, 10, 11, 12,
    12, 13, 14, 14, 15, 16, 16, 17, 18, 18, 19, 20, 20, 21, 21, 22, 23, 23, 24, 25,
    25, 26, 27, 27, 28, 29, 29, 30, 31, 31, 32, 32, 33, 34, 34, 35, 36, 36, 37, 38,
    38, 39, 40, 40, 41, 42, 42, 43, 43, 44, 45, 45, 46, 47, 47, 48, 49, 49, 50, 51,
    51, 52, 53, 53, 54, 54, 55, 56, 56, 57, 58, 58, 59, 60, 60, 61, 62, 62, 63, 63,
};
