/*
 * Turns VGA text attributes into SGR parameters for the terminal's colour depth. PaletteOf reads
 * the DAC into 24 terminal colours, 16 foregrounds followed by 8 backgrounds, and SgrFrom picks
 * two of them by the attribute's bits. SgrOf does both for a single attribute, while
 * TerminalColours keeps the palette and all 256 strings and rebuilds them only when the palette
 * changes. Its strings are empty until the first Take.
 */
#include "host/terminal/terminal_colours.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "host/render/frame_rgb.h"
#include "host/render/text_render.h"

namespace host {
namespace {

struct Rgb {
  int r, g, b;
};

Rgb TextColour(const uint8_t* dac, int colour) {
  const uint8_t* e = dac + render::kTextColourRegister[colour] * 3;
  return {render::Dac8(e[0]), render::Dac8(e[1]), render::Dac8(e[2])};
}

// Squared distance is enough, since results are only compared with each other.
int Distance(Rgb a, Rgb b) {
  return (a.r - b.r) * (a.r - b.r) + (a.g - b.g) * (a.g - b.g) + (a.b - b.b) * (a.b - b.b);
}

// The 16 basic colours of a terminal stand for the 16 colours of the VGA's
// default text palette; ANSI counts red, green, blue where the PC counts blue,
// green, red.
int AnsiOf(int pc) {
  // Swaps bits 0 and 2, so blue 1 becomes 4 and cyan 3 becomes 6; bit 3 is dropped, leaving
  // brightness to the caller.
  return ((pc & 1) << 2) | (pc & 2) | ((pc & 4) >> 2);
}

Rgb BasicColour(int pc) {
  int bright = pc & 8 ? 85 : 0;
  Rgb c{(pc & 4 ? 170 : 0) + bright, (pc & 2 ? 170 : 0) + bright, (pc & 1 ? 170 : 0) + bright};
  if (pc == 6) c.g = 85;  // brown
  return c;
}

int NearestBasic(Rgb c, int count) {
  int best = 0;
  for (int pc = 1; pc < count; pc++) {
    // A tie keeps the lower colour number.
    if (Distance(c, BasicColour(pc)) < Distance(c, BasicColour(best))) best = pc;
  }
  return best;
}

// The 6x6x6 cube and the 24 greys of the 256-colour palette.
int Nearest256(Rgb c) {
  static constexpr int kLevels[6] = {0, 95, 135, 175, 215, 255};
  auto level = [](int v) {
    int best = 0;
    for (int i = 1; i < 6; i++) {
      if (std::abs(v - kLevels[i]) < std::abs(v - kLevels[best])) best = i;
    }
    return best;
  };
  int ri = level(c.r), gi = level(c.g), bi = level(c.b);
  int cubeDistance = Distance(c, {kLevels[ri], kLevels[gi], kLevels[bi]});
  // The greys are 8, 18 to 238, and adding 5 rounds to the nearest. An average of 85 gives step 8,
  // grey 88, which beats the cube's 95 and answers 240. The clamp holds white, which would give
  // 25, at 23.
  int grey = std::clamp(((c.r + c.g + c.b) / 3 - 8 + 5) / 10, 0, 23);
  int v = 8 + grey * 10;
  // Ties go to the cube, and an exact cube colour such as black stays there as 16.
  if (Distance(c, {v, v, v}) < cubeDistance) return 232 + grey;
  return 16 + ri * 36 + gi * 6 + bi;
}

// The terminal colours of the 16 foregrounds (0..15) and 8 backgrounds (16..23).
void PaletteOf(const uint8_t* dac, ColourDepth depth, uint32_t palette[24]) {
  for (int i = 0; i < 24; i++) {
    int colour = i < 16 ? i : i - 16;
    Rgb c = TextColour(dac, colour);
    switch (depth) {
      case ColourDepth::kTrueColour:
        palette[i] = static_cast<uint32_t>(c.r << 16 | c.g << 8 | c.b);
        break;
      case ColourDepth::kCube256:
        palette[i] = static_cast<uint32_t>(Nearest256(c));
        break;
      case ColourDepth::kBasic16:
        // Backgrounds choose among the first 8 only, because SgrFrom writes them as 40 to 47.
        palette[i] = static_cast<uint32_t>(NearestBasic(c, i < 16 ? 16 : 8));
        break;
      case ColourDepth::kNone:
        palette[i] = 0;  // no colour changes, so no fade redraws either
        break;
    }
  }
}

std::string SgrFrom(uint8_t attribute, const uint32_t palette[24], ColourDepth depth) {
  if (depth == ColourDepth::kNone) return {};
  // Attribute 0x1F takes foreground 15 and background entry 17; bit 7 is blink, not a bright
  // background. The leading 0 resets everything, so no blink is left over from the cell before.
  uint32_t fg = palette[attribute & 15], bg = palette[16 + ((attribute >> 4) & 7)];
  std::string s = attribute & 0x80 ? "0;5;" : "0;";
  auto rgb = [](uint32_t v) {
    return std::to_string(v >> 16) + ";" + std::to_string((v >> 8) & 255) + ";" +
           std::to_string(v & 255);
  };
  switch (depth) {
    case ColourDepth::kTrueColour:
      s += "38;2;" + rgb(fg) + ";48;2;" + rgb(bg);
      break;
    case ColourDepth::kCube256:
      s += "38;5;" + std::to_string(fg) + ";48;5;" + std::to_string(bg);
      break;
    case ColourDepth::kBasic16: {
      int f = static_cast<int>(fg), b = static_cast<int>(bg);
      // Foreground 9 becomes 94 and background 1 becomes 44.
      s += std::to_string(f < 8 ? 30 + AnsiOf(f) : 90 + AnsiOf(f - 8)) + ";" +
           std::to_string(40 + AnsiOf(b));
      break;
    }
    case ColourDepth::kNone:
      break;
  }
  return s;
}

}  // namespace

ColourDepth ColourDepthFromEnvironment() {
  // no-color.org: present and not empty.
  const char* noColour = std::getenv("NO_COLOR");
  if (noColour && *noColour) return ColourDepth::kNone;
  // A dumb terminal takes no escape sequence at all.
  const char* dumb = std::getenv("TERM");
  // Tested before COLORTERM, so a dumb terminal stays plain even when truecolor is announced.
  if (dumb && std::strcmp(dumb, "dumb") == 0) return ColourDepth::kNone;
  const char* colorterm = std::getenv("COLORTERM");
  if (colorterm &&
      (std::strcmp(colorterm, "truecolor") == 0 || std::strcmp(colorterm, "24bit") == 0)) {
    return ColourDepth::kTrueColour;
  }
  const char* term = std::getenv("TERM");
  if (term && std::strstr(term, "256color")) return ColourDepth::kCube256;
  return ColourDepth::kBasic16;
}

uint8_t TextColourDacIndex(int colour) {
  return render::kTextColourRegister[colour & 15];
}

std::string SgrOf(uint8_t attribute, const uint8_t* dac, ColourDepth depth) {
  uint32_t palette[24];
  PaletteOf(dac, depth, palette);
  return SgrFrom(attribute, palette, depth);
}

// Compares terminal colours, not DAC bytes, so a fade step too small to alter the nearest colour
// counts as no difference. Before the first Take it compares with a palette of zeros, so ask
// Known() first.
bool TerminalColours::Differ(const uint8_t* dac) const {
  uint32_t palette[kPaletteSize];
  PaletteOf(dac, depth_, palette);
  return std::memcmp(palette, palette_, sizeof palette) != 0;
}

bool TerminalColours::Take(const uint8_t* dac) {
  uint32_t palette[kPaletteSize];
  PaletteOf(dac, depth_, palette);
  const bool changed = known_ && std::memcmp(palette, palette_, sizeof palette) != 0;
  // The first call goes on to fill the palette and strings although it answers false.
  if (known_ && !changed) return false;
  std::memcpy(palette_, palette, sizeof palette);
  for (int a = 0; a < 256; a++) sgr_[a] = SgrFrom(static_cast<uint8_t>(a), palette_, depth_);
  known_ = true;
  return changed;
}

}  // namespace host
