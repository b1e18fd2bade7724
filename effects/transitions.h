// The picture tube switching on and off: the opening sweep, the picture
// reveal, the closing band inside the star loop and the line collapse.
#pragma once

#include <cstdint>

void OpeningSweep();
void StartMusic();
void PictureReveal();
void ClosingBand();
void LineCollapse();
// Volume of a frame counter: the integer part of counter x 0.6464.
uint8_t VolumeOf(int16_t counter);
