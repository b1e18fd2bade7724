// The VGA card: 64000 bytes of mode 13h frame memory (in a 64 KiB window at
// A000), 4000 bytes of text memory (B800), the DAC behind ports 0x3C7/0x3C8/
// 0x3C9 and the input status register at 0x3DA.
#pragma once

#include <cstdint>

namespace vga {

constexpr int kWidth = 320;
constexpr int kHeight = 200;
constexpr int kFrameBytes = 64000;
constexpr int kTextBytes = 4000;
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
void LoadDac(const uint8_t dac[768]);

// Resets the card (tests, mode sets).
void ResetForTest();

}  // namespace vga
