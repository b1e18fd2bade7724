#include "video/screen.h"

#include <cstring>

#include "platform/bios.h"
#include "platform/dos.h"
#include "platform/retrace.h"
#include "platform/vga.h"

uint16_t RowOffsets[vga::kHeight];
void* VirtualScreenBlock = nullptr;
ScreenBuffer VirtualScreen = 0;

void BuildRowOffsets() {
  for (int16_t y = 0; y < vga::kHeight; y++) RowOffsets[y] = static_cast<uint16_t>(y * vga::kWidth);
}

void SetGraphicsMode() {
  bios::SetVideoMode(bios::kGraphicsMode);
}
void SetTextMode() {
  bios::SetVideoMode(bios::kTextMode);
}

void AllocVirtualScreen() {
  VirtualScreenBlock = dos::GetMem(vga::kFrameBytes);
  VirtualScreen = dos::SegmentOf(VirtualScreenBlock);
}

void FreeVirtualScreen() {
  dos::FreeMem(VirtualScreenBlock, vga::kFrameBytes);
}

uint8_t* FrameBytes(ScreenBuffer target) {
  return dos::SegmentBase(target);
}

void ClearBuffer(ScreenBuffer target, uint8_t colour) {
  // The colour doubled into a word and stored 32000 times: every byte is
  // the colour, which one block fill gives at once.
  std::memset(FrameBytes(target), colour, vga::kFrameBytes);
}

void CopyBuffer(ScreenBuffer source, ScreenBuffer destination) {
  std::memmove(FrameBytes(destination), FrameBytes(source), vga::kFrameBytes);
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
  // two polling loops on bit 3 of the input status register, done by one
  // sleep.
  retrace::WaitForNextStart();
}
