// The BIOS keyboard: a buffer of 15 keystrokes (ASCII and scan code), ReadKey
// giving 0 and then the scan code for extended keys, KeyPressed, and
// Ctrl-Break noted at once and acted on where the program reads keys.
#pragma once

#include <cstdint>

#include "platform/scan_codes.h"

namespace keyboard {

constexpr int kBufferKeys = 15;

// A host stores a keystroke; answers false when the buffer is full and the
// key is dropped, as the BIOS drops it.
bool StoreKey(uint8_t ascii, uint8_t scan);
// A host notes Ctrl-Break (noted at once; the buffer is emptied and one
// empty keystroke left in it, so that a key test answers true).
void SignalBreak();
bool BreakPending();

// Ctrl-Break is acted on at a key read or console output: "^C", end of line,
// exit hooks, exit code 255.
void CheckBreak();

// The program's operations.
bool KeyPressed();
uint8_t ReadKey();  // waits; 0 then scan code for an extended key
// The same read for the console's line input, which is traced as a line.
uint8_t ReadKeyForLine();

// Keys waiting in the buffer (tests).
int Waiting();
void ResetForTest();

}  // namespace keyboard
