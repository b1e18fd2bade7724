// The loading screen: scroller, colour rotation, progress bar while the trig
// table is built, and the key-started fade.
#pragma once

#include <cstdint>

// The scroll text, characters 1..1834 at ScrollText[0..1833]: the block the
// demo sequence takes and fills with resource 3.
constexpr uint32_t kScrollTextBytes = 1834;
constexpr int16_t kScrollTextLength = 1834;
extern uint8_t* ScrollText;

// State of the loading screen (start values set by ResetLoadingScreen).
extern int16_t LoadCount;    // trig entries built, 0..361
extern int16_t ScrollIndex;  // the character now entering the scroller, 1..1834
extern int16_t BarColumn;    // next bar column to draw, 0..320
extern uint8_t BarColour;    // colour of the next bar column
extern int16_t BarRun;       // columns drawn in the current bar colour, 1..5
extern int16_t FadeCount;    // fade steps done plus one, 1..65
extern bool LoadingDone;     // set by the 64th fade step

// Rotates the colour registers 238..245 by one place: 238 takes 245's colour.
void CycleColours();
// Scroller step s (0..4) without its retrace wait: rows 132..151 move four
// pixels left, and glyph columns 4s..4s+3 of the entering character fill
// columns 316..319.
void ScrollStep(int16_t s);
void ResetLoadingScreen();
// One iteration: rotation, five scroller steps, rotation, a table entry with
// its label and bar column during the build, the key rules and the fade.
void LoadingIteration();
// The whole screen: iterations until the fade has finished, then one key read.
void LoadingScreen();
