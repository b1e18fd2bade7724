// The picture tube switching on and off: the opening sweep, the picture
// reveal, the closing band inside the star loop and the line collapse.
#pragma once

#include <cstdint>

void OpeningSweep();
void StartMusic();
void PictureReveal();
void ClosingBand();
void LineCollapse();

// The drawing of one frame of each timed step, after its retrace wait.
void SweepStep(int16_t i);
void RevealStep(int16_t i);
void CollapseStep(int16_t j);

// Volume of a frame counter: the integer part of counter x 0.6464.
uint8_t VolumeOf(int16_t counter);
