// Scan codes of the PC keyboard, for the keyboard and for the hosts that
// translate their keys into keystrokes.
#pragma once

#include <cstdint>

namespace keyboard {

// Scan codes the hosts use.
namespace scan {
constexpr uint8_t kEsc = 0x01, kBackspace = 0x0E, kTab = 0x0F, kEnter = 0x1C, kSpace = 0x39;
constexpr uint8_t kF1 = 0x3B, kF10 = 0x44, kF11 = 0x85, kF12 = 0x86;
constexpr uint8_t kHome = 0x47, kUp = 0x48, kPageUp = 0x49, kLeft = 0x4B, kRight = 0x4D;
constexpr uint8_t kEnd = 0x4F, kDown = 0x50, kPageDown = 0x51, kInsert = 0x52, kDelete = 0x53;
constexpr uint8_t kComma = 0x33;
}  // namespace scan

// The character code an Esc keystroke gives.
constexpr uint8_t kEscCode = 27;

// The scan code a PC keyboard gives for a printable ASCII character (US layout).
uint8_t ScanCodeOf(uint8_t ascii);

}  // namespace keyboard
