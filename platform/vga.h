// The VGA card: 64000 bytes of mode 13h frame memory (in a 64 KiB window at
// A000), 4000 bytes of text memory (B800), the DAC behind ports 0x3C7/0x3C8/
// 0x3C9 and the input status register at 0x3DA.
#pragma once

#include <cstdint>

#include "platform/screen.h"

namespace vga {

constexpr int kWidth = pc::kScreenWidth;
constexpr int kHeight = pc::kScreenHeight;
constexpr int kFrameBytes = pc::kFrameBytes;
constexpr int kTextBytes = pc::kTextPageBytes;
constexpr int kDacBytes = pc::kDacBytes;
// The windows the CPU sees: 64 KiB at A000, 32 KiB (eight text pages) at B800.
constexpr int kFrameWindowBytes = 65536;
constexpr int kTextWindowBytes = 32768;
constexpr uint16_t kVideoSegment = 0xA000;
constexpr uint16_t kTextSegment = 0xB800;

constexpr uint16_t kDacReadIndex = 0x3C7;
constexpr uint16_t kDacWriteIndex = 0x3C8;
constexpr uint16_t kDacData = 0x3C9;
constexpr uint16_t kInputStatus = 0x3DA;
constexpr uint8_t kRetraceBit = 8;

// The 64 KiB window at A000 (the first 64000 bytes are the visible frame).
uint8_t* FrameMemory();
// The 32 KiB window at B800 (the first 4000 bytes are page 0 of mode 03h).
uint8_t* TextMemory();

void OutPortB(uint16_t port, uint8_t value);
uint8_t InPortB(uint16_t port);

// The 256 registers as the DAC holds them (768 bytes, 6-bit values): what a
// viewer sees. Read-only for hosts and logs.
const uint8_t* DacRegisters();
// Loads all registers at once (the BIOS mode set).
void LoadDac(const uint8_t dac[kDacBytes]);
// Blanks the whole text window (the text mode set, power-on).
void BlankText();

// Zeroes the card's memory and registers (tests).
void ResetForTest();

}  // namespace vga
