// The colours a terminal shows the text page in: each attribute through the
// DAC at each colour depth, worked out by hand; the mode 3 palette registers;
// the depth the environment asks for.
#include "host/terminal/terminal_colours.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <string>

#include "platform/bios.h"

namespace {

using host::ColourDepth;

// The low four bits pick the text colour, the next three the background, and bit 7 blinks: 0x8C is
// colour 12 on black, with code 5 after the reset.
TEST(TerminalColours, AttributesThroughTheDac) {
  uint8_t dac[768];
  bios::DefaultPalette(bios::kTextMode, dac);
  struct Case {
    uint8_t attr;
    // The DAC's 6-bit levels widened to 8 bits: 42 becomes 170, 21 becomes 85, 63 becomes 255.
    const char* truecolour;
    // The nearest of the 256 colours: brown 170,85,0 takes cube steps 3,1,0, so 16 + 3*36 + 1*6 +
    // 0 = 130, while grey 170 is nearer to the grey ramp's 248 (level 168) than to the cube's 175.
    const char* cube;
    // The PC has blue as 1 and red as 4, the terminal the reverse, so background 1 is 44 and
    // background 4 is 41; bright text uses 90 to 97.
    const char* basic;
  } cases[] = {
      {0x07, "0;38;2;170;170;170;48;2;0;0;0", "0;38;5;248;48;5;16", "0;37;40"},
      {0x1F, "0;38;2;255;255;255;48;2;0;0;170", "0;38;5;231;48;5;19", "0;97;44"},
      {0x0B, "0;38;2;85;255;255;48;2;0;0;0", "0;38;5;87;48;5;16", "0;96;40"},
      {0x06, "0;38;2;170;85;0;48;2;0;0;0", "0;38;5;130;48;5;16", "0;33;40"},
      {0x8C, "0;5;38;2;255;85;85;48;2;0;0;0", "0;5;38;5;203;48;5;16", "0;5;91;40"},
      {0x88, "0;5;38;2;85;85;85;48;2;0;0;0", "0;5;38;5;240;48;5;16", "0;5;90;40"},
      {0x70, "0;38;2;0;0;0;48;2;170;170;170", "0;38;5;16;48;5;248", "0;30;47"},
      {0x42, "0;38;2;0;170;0;48;2;170;0;0", "0;38;5;34;48;5;124", "0;32;41"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(host::SgrOf(c.attr, dac, ColourDepth::kTrueColour), c.truecolour) << int(c.attr);
    EXPECT_EQ(host::SgrOf(c.attr, dac, ColourDepth::kCube256), c.cube) << int(c.attr);
    EXPECT_EQ(host::SgrOf(c.attr, dac, ColourDepth::kBasic16), c.basic) << int(c.attr);
    EXPECT_EQ(host::SgrOf(c.attr, dac, ColourDepth::kNone), "") << int(c.attr);
  }
}

// Colour 6 shows DAC entry 20 and colours 8..15 entries 56..63: a change of
// entry 6 or 8 shows nowhere, one of 20 or 56 does.
TEST(TerminalColours, TextColoursUseThePaletteRegistersOfMode3) {
  const uint8_t kWant[16] = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};
  for (int c = 0; c < 16; c++) EXPECT_EQ(host::TextColourDacIndex(c), kWant[c]);
  uint8_t dac[768];
  bios::DefaultPalette(bios::kTextMode, dac);
  std::string brown = host::SgrOf(0x06, dac, ColourDepth::kTrueColour);
  std::string grey = host::SgrOf(0x08, dac, ColourDepth::kTrueColour);
  // Full red here would change the two strings taken above if either colour read the DAC entry of
  // its own number.
  dac[6 * 3] = dac[8 * 3] = 63;
  EXPECT_EQ(host::SgrOf(0x06, dac, ColourDepth::kTrueColour), brown);
  EXPECT_EQ(host::SgrOf(0x08, dac, ColourDepth::kTrueColour), grey);
  // An entry is red, green, blue, so + 2 is blue: 170,85,0 turns into 170,85,255.
  dac[20 * 3 + 2] = 63;
  dac[56 * 3 + 2] = 1;  // 6-bit 1 is 8-bit 4
  EXPECT_EQ(host::SgrOf(0x06, dac, ColourDepth::kTrueColour), "0;38;2;170;85;255;48;2;0;0;0");
  EXPECT_EQ(host::SgrOf(0x08, dac, ColourDepth::kTrueColour), "0;38;2;85;85;4;48;2;0;0;0");
}

// NO_COLOR with any text, even "0", wins over the rest; then COLORTERM counts, then a 256-colour
// TERM; the other rows get 16 colours.
TEST(TerminalColours, DepthFromTheEnvironment) {
  struct Case {
    const char* noColour;
    const char* colorterm;
    const char* term;
    ColourDepth depth;
  } cases[] = {{nullptr, "truecolor", "xterm", ColourDepth::kTrueColour},
               {nullptr, "24bit", "xterm-256color", ColourDepth::kTrueColour},
               {nullptr, nullptr, "xterm-256color", ColourDepth::kCube256},
               {nullptr, "", "screen-256color", ColourDepth::kCube256},
               {nullptr, nullptr, "xterm", ColourDepth::kBasic16},
               {nullptr, nullptr, nullptr, ColourDepth::kBasic16},
               {"1", "truecolor", "xterm-256color", ColourDepth::kNone},
               {"0", nullptr, "xterm", ColourDepth::kNone},
               // An empty NO_COLOR does not count.
               {"", "truecolor", "xterm", ColourDepth::kTrueColour}};
  const char* const kNames[] = {"NO_COLOR", "COLORTERM", "TERM"};
  std::string old[3];
  bool had[3];
  // An unset variable is kept apart from an empty one, and values are copied because setenv may
  // invalidate what getenv returned.
  for (int i = 0; i < 3; i++) {
    had[i] = getenv(kNames[i]) != nullptr;
    old[i] = had[i] ? getenv(kNames[i]) : "";
  }
  for (const Case& c : cases) {
    const char* values[] = {c.noColour, c.colorterm, c.term};
    // Null has to unset the variable, or the third row would still see the second row's COLORTERM
    // of 24bit.
    for (int i = 0; i < 3; i++) values[i] ? setenv(kNames[i], values[i], 1) : unsetenv(kNames[i]);
    EXPECT_EQ(host::ColourDepthFromEnvironment(), c.depth)
        << (c.noColour ? c.noColour : "-") << " " << (c.term ? c.term : "-");
  }
  // EXPECT_EQ does not leave the test, so the environment is put back after a failed row too.
  for (int i = 0; i < 3; i++) had[i] ? setenv(kNames[i], old[i].c_str(), 1) : unsetenv(kNames[i]);
}

// The table of all attributes is made again only when the terminal's colours
// change: a DAC change that shows nowhere (entry 6) keeps it.
TEST(TerminalColours, TheTableFollowsTheDacTaken) {
  uint8_t dac[768];
  bios::DefaultPalette(bios::kTextMode, dac);
  host::TerminalColours colours(ColourDepth::kTrueColour);
  EXPECT_FALSE(colours.Known());
  // The first Take fills the table yet answers false: there were no earlier colours to change
  // from.
  EXPECT_FALSE(colours.Take(dac));
  EXPECT_TRUE(colours.Known());
  EXPECT_EQ(colours.Sgr(0x1F), "0;38;2;255;255;255;48;2;0;0;170");
  dac[6 * 3] = 63;
  EXPECT_FALSE(colours.Differ(dac));
  EXPECT_FALSE(colours.Take(dac));
  dac[1 * 3 + 2] = 0;  // blue goes black
  // Asked before Take, which makes the new colours the ones compared against.
  EXPECT_TRUE(colours.Differ(dac));
  EXPECT_TRUE(colours.Take(dac));
  EXPECT_EQ(colours.Sgr(0x1F), "0;38;2;255;255;255;48;2;0;0;0");
  EXPECT_EQ(colours.Sgr(0x1F), host::SgrOf(0x1F, dac, ColourDepth::kTrueColour));
}

}  // namespace
