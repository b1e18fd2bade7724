// The module's instruments, synthesised. Each sample is computed in floating point, scaled to
// the full 8-bit range and rounded, so the same program always yields the same bytes.
//
// A pitched instrument is tuned by the note it sounds at period 428 (C-2 in tracker terms, a
// playback rate of 8287 Hz on a PAL machine): its `pitchAtC2`, as a MIDI note number. Looped
// instruments hold a whole number of cycles of every partial in their loop, so the loop joins
// without a click.
#pragma once

#include "mod_writer.h"

// The playback rate of period p on a PAL Amiga, which trackers use as their reference.
double RateOfPeriod(int period);

Instrument MakeKick();
Instrument MakeSnare();
Instrument MakeClosedHat();
Instrument MakeOpenHat();
Instrument MakeBass(int pitchAtC2);
Instrument MakeLead(int pitchAtC2);
Instrument MakePluck(int pitchAtC2);
// A sustained chord on the played note: minor (root, minor third, fifth, octave) or major.
Instrument MakePadChord(int pitchAtC2, bool minor);

// The note of the drum samples: the rate they are computed for.
constexpr int kDrumNote = 24;  // C-3, period 214
constexpr int kHatNote = 35;   // B-3, period 113
