// The colours a terminal shows the text page in: the VGA's text colours taken
// through the DAC (so that a fade of the colour registers shows) and put as
// the terminal can take them, true colour, the 256-colour palette, the 16
// basic colours, or none at all.
#pragma once

#include <cstdint>
#include <string>

namespace host {

// How many colours the terminal shows; kNone: plain text, no colour at all.
enum class ColourDepth { kNone, kBasic16, kCube256, kTrueColour };

// kNone when NO_COLOR is set (to anything but the empty text); otherwise from
// COLORTERM (truecolor, 24bit) and TERM (*256color*).
ColourDepth ColourDepthFromEnvironment();

// The DAC entry a text colour 0..15 shows (the attribute controller's
// default palette registers).
uint8_t TextColourDacIndex(int colour);

// The SGR parameters of one cell attribute under a DAC ("0;38;2;170;170;170;
// 48;2;0;0;0", "0;5;38;5;248;48;5;16", "0;37;40"...; "" for kNone).
std::string SgrOf(uint8_t attribute, const uint8_t* dac, ColourDepth depth);

// The SGR parameters of all 256 attributes under the DAC last taken, made
// again only when the terminal colours that DAC comes to change.
class TerminalColours {
 public:
  explicit TerminalColours(ColourDepth depth) : depth_(depth) {}
  ColourDepth Depth() const { return depth_; }

  // Whether a DAC has been taken yet.
  bool Known() const { return known_; }
  // Whether the DAC shows otherwise on the terminal than the one taken.
  bool Differ(const uint8_t* dac) const;
  // Takes the DAC: answers true when the terminal's colours change with it
  // (false the first time, when there was nothing to change).
  bool Take(const uint8_t* dac);
  // The parameters for `attribute` under the DAC taken.
  const std::string& Sgr(uint8_t attribute) const { return sgr_[attribute]; }

 private:
  // The terminal colours of 16 foregrounds and 8 backgrounds.
  static constexpr int kPaletteSize = 24;
  ColourDepth depth_;
  bool known_ = false;
  uint32_t palette_[kPaletteSize] = {};
  std::string sgr_[256];
};

}  // namespace host
