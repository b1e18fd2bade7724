// The screen of the emulated PC as a host sees it: the two video modes, the
// mode 13h frame, the colour registers and the text page.
#pragma once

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

}  // namespace pc
