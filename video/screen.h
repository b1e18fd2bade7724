// The two 320x200 frames, pixel access through the row table, frame clear and
// copy, the mode switches and the retrace wait.
#pragma once

#include <cstdint>

#include "platform/vga.h"

// A designator of one 64000-byte frame: the segment at which it starts.
using ScreenBuffer = uint16_t;
constexpr ScreenBuffer VgaFrame = 0xA000;

extern uint16_t RowOffsets[vga::kHeight];
// The off-screen frame: the block as the pool handed it out, and its designator.
extern void* VirtualScreenBlock;
extern ScreenBuffer VirtualScreen;

void BuildRowOffsets();
void SetGraphicsMode();
void SetTextMode();
void AllocVirtualScreen();
void FreeVirtualScreen();
void ClearBuffer(ScreenBuffer target, uint8_t colour);
void CopyBuffer(ScreenBuffer source, ScreenBuffer destination);
void PutPixel(int16_t x, int16_t y, uint8_t colour, ScreenBuffer target);
uint8_t GetPixel(int16_t x, int16_t y, ScreenBuffer source);
void WaitRetrace();

// The first byte of a frame (the effects that move whole rows at once).
uint8_t* FrameBytes(ScreenBuffer target);
