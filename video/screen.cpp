#include "video/screen.h"

#include <cstring>

#include "platform/bios.h"
#include "platform/dos.h"
#include "platform/retrace.h"
#include "platform/vga.h"

uint16_t RowOffsets[200];
void* VirtualScreenBlock = nullptr;
ScreenBuffer VirtualScreen = 0;

void BuildRowOffsets() {
  for (int16_t y = 0; y <= 199; y++) RowOffsets[y] = static_cast<uint16_t>(y * 320);
}

void SetGraphicsMode() {
  bios::SetVideoMode(bios::kGraphicsMode);
}
void SetTextMode() {
  bios::SetVideoMode(bios::kTextMode);
}

void AllocVirtualScreen() {
  VirtualScreenBlock = dos::GetMem(64000);
  VirtualScreen = dos::SegmentOf(VirtualScreenBlock);
}

void FreeVirtualScreen() {
  dos::FreeMem(VirtualScreenBlock, 64000);
}

uint8_t* FrameBytes(ScreenBuffer target) {
  return dos::SegmentBase(target);
}

void ClearBuffer(ScreenBuffer target, uint8_t colour) {
  // The colour doubled into a word and stored 32000 times: every byte is
  // the colour, which one block fill gives at once.
  std::memset(FrameBytes(target), colour, 64000);
}

void CopyBuffer(ScreenBuffer source, ScreenBuffer destination) {
  std::memmove(FrameBytes(destination), FrameBytes(source), 64000);
}

void PutPixel(int16_t x, int16_t y, uint8_t colour, ScreenBuffer target) {
  // The offset is 16-bit, as within one segment on the PC.
  FrameBytes(target)[static_cast<uint16_t>(RowOffsets[y] + static_cast<uint16_t>(x))] = colour;
}

uint8_t GetPixel(int16_t x, int16_t y, ScreenBuffer source) {
  return FrameBytes(source)[static_cast<uint16_t>(RowOffsets[y] + static_cast<uint16_t>(x))];
}

void WaitRetrace() {
  // Let a retrace in progress go by, then wait for the next one to begin: the
  // two polling loops on bit 3 of the input status register.
  retrace::WaitForBit(false);
  retrace::WaitForBit(true);
}
