// The screen of the emulated PC as a host sees it: the two video modes, the
// mode 13h frame, the colour registers and the text page.
#pragma once

#include <cstdint>

namespace pc {

constexpr int kGraphicsMode = 0x13;
constexpr int kTextMode = 0x03;

constexpr int kScreenWidth = 320;
constexpr int kScreenHeight = 200;
constexpr int kFrameBytes = kScreenWidth * kScreenHeight;  // one byte per pixel

constexpr int kDacColours = 256;
constexpr int kDacBytes = kDacColours * 3;  // red, green, blue of 6 bits each

constexpr int kTextColumns = 80;
constexpr int kTextRows = 25;
constexpr int kTextPageBytes = kTextColumns * kTextRows * 2;  // character, attribute

// A blank cell of the text page: a space in light grey on black, the colours
// the console writes in.
constexpr uint8_t kBlankCharacter = ' ';
constexpr uint8_t kBlankAttribute = 0x07;
inline void BlankCells(uint8_t* cells, int count) {
  for (int i = 0; i < count; i++) {
    cells[i * 2] = kBlankCharacter;
    cells[i * 2 + 1] = kBlankAttribute;
  }
}

}  // namespace pc
