/*
 * Checks the 320x200 transitions one step at a time against pictures given by row and column
 * formulas, then as whole runs by the retraces they take and the player calls they make. A second
 * SetUp within a test gives a fresh frame and a retrace count of 0. Most steps are judged on
 * VgaFrame, but the closing band on VirtualScreen. Expected volumes come from kFadeVolumes, which
 * the first test ties to VolumeOf.
 */
#include "effects/transitions.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "effects/starfield.h"
#include "music/music_state.h"
#include "platform/trace.h"
#include "tests/support/fade_volumes.h"
#include "tests/support/machine.h"
#include "tests/support/trace_capture.h"
#include "video/screen.h"

namespace {

// The counter indexes the table directly, so it must lie in 0..99; 50 gives "SetMasterVolume 32".
std::string VolumeCall(int counter) {
  return "SetMasterVolume " + std::to_string(kFadeVolumes[counter]);
}

class Transitions : public ::testing::Test {
 protected:
  void SetUp() override {
    StartShowMachine();
    // SetUp also switches music off, so a test that calls it again must set MusicEnabled
    // afterwards.
    MusicEnabled = false;
  }
  void TearDown() override { MusicEnabled = false; }

  static uint8_t* Vga() { return FrameBytes(VgaFrame); }
  static uint8_t* Virtual() { return FrameBytes(VirtualScreen); }

  // A picture with no white and no black in it, different in every row.
  static void FillPicture() {
    // The remainder stays in 0..249, clear of the 250 and 255 the transitions draw with. Each row
    // starts 3 further on: pixel 320 gives 2240 + 13 = 2253, which leaves 3.
    for (int i = 0; i < 64000; i++)
      Virtual()[i] = static_cast<uint8_t>((i * 7 + i / 320 * 13) % 250);
  }

  // The VGA frame equals `want(x, y)` everywhere; reports the first difference.
  template <typename F>
  static ::testing::AssertionResult FrameIs(const uint8_t* frame, F want) {
    for (int y = 0; y < 200; y++) {
      for (int x = 0; x < 320; x++) {
        int w = want(x, y);
        if (frame[y * 320 + x] != w) {
          return ::testing::AssertionFailure() << "pixel (" << x << "," << y << ") is "
                                               << int(frame[y * 320 + x]) << ", not " << w;
        }
      }
    }
    return ::testing::AssertionSuccess();
  }
};

TEST(TransitionVolume, TruncatedProductWithTheDecimalFactor) {
  // Counters 97 and 98 pin the factor between 63/98 and 63/97, about 0.643 to 0.649. Three times
  // that is over 1.9, yet the volume is 1, so the product is cut, not rounded.
  struct Case {
    int16_t counter;
    uint8_t volume;
  } cases[] = {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {50, 32}, {97, 62}, {98, 63}, {99, 63}};
  for (const Case& c : cases) EXPECT_EQ(VolumeOf(c.counter), c.volume) << c.counter;
  for (int16_t i = 0; i <= 99; i++) EXPECT_EQ(VolumeOf(i), kFadeVolumes[i]) << i;
}

TEST_F(Transitions, OpeningSweepGrowsFourPixelsAFrameFromBothEnds) {
  // After step i: row 99 white in 0 .. 4i+3, row 100 white in 316-4i .. 319.
  for (int16_t i = 0; i <= 79; i++) {
    // Steps build on one another in the same frame, so a step that disturbed earlier pixels would
    // fail too.
    SweepStep(i);
    ASSERT_TRUE(FrameIs(Vga(),
                        [i](int x, int y) {
                          bool white =
                              (y == 99 && x <= 4 * i + 3) || (y == 100 && x >= 316 - 4 * i);
                          return white ? 250 : 255;
                        }))
        << "after step " << i;
  }
  // Without a fresh frame the lines from the loop would still be there, and a sweep that drew
  // nothing would pass.
  SetUp();
  OpeningSweep();
  EXPECT_EQ(retrace::Count(), 80u);
  EXPECT_TRUE(FrameIs(Vga(), [](int, int y) { return y == 99 || y == 100 ? 250 : 255; }));
  EXPECT_TRUE(std::all_of(Virtual(), Virtual() + 64000, [](uint8_t c) { return c == 255; }));
}

TEST_F(Transitions, MusicStartsSilentOnlyWithMusic) {
  EXPECT_TRUE(PlayerCallsOf([] { StartMusic(); }).empty());
  MusicEnabled = true;
  std::vector<MusicCall> calls = PlayerCallsOf([] { StartMusic(); });
  ASSERT_EQ(calls.size(), 2u);
  // The order matters: the volume has to be 0 before playing starts for the music to begin silent.
  EXPECT_EQ(calls[0].call, "SetMasterVolume 0");
  EXPECT_EQ(calls[1].call, "StartPlaying 1");
}

TEST_F(Transitions, PictureRevealOpensTheBandRowPairByRowPair) {
  FillPicture();
  OpeningSweep();
  for (int16_t i = 0; i <= 99; i++) {
    RevealStep(i);
    ASSERT_TRUE(FrameIs(Vga(),
                        [i](int x, int y) {
                          // Step 0 shows rows 99 and 100 between white rows 98 and 101; step 98
                          // has its white edges at rows 0 and 199, and step 99 has no row left for
                          // them.
                          if (y >= 99 - i && y <= 100 + i) return int(Virtual()[y * 320 + x]);
                          if (i < 99 && (y == 98 - i || y == 101 + i)) return 250;
                          return 255;
                        }))
        << "after step " << i;
  }
  EXPECT_EQ(0, std::memcmp(Vga(), Virtual(), 64000));
}

TEST_F(Transitions, PictureRevealTakes100RetracesAndRaisesTheVolume) {
  FillPicture();
  std::vector<MusicCall> silent = PlayerCallsOf([] { PictureReveal(); });
  EXPECT_TRUE(silent.empty());
  EXPECT_EQ(retrace::Count(), 100u);
  EXPECT_EQ(0, std::memcmp(Vga(), Virtual(), 64000));

  SetUp();
  FillPicture();
  MusicEnabled = true;
  std::vector<MusicCall> calls = PlayerCallsOf([] { PictureReveal(); });
  ASSERT_EQ(calls.size(), 100u);
  for (int i = 0; i <= 99; i++) {
    EXPECT_EQ(calls[i].call, VolumeCall(i)) << i;
    // The first volume is set at retrace 1, so each step waits before it changes the volume.
    EXPECT_EQ(calls[i].retrace, static_cast<uint32_t>(i + 1)) << i;
  }
  // 0, 0, 1, 1, 2, ... 63, 63.
  EXPECT_EQ(calls[1].call, "SetMasterVolume 0");
  EXPECT_EQ(calls[2].call, "SetMasterVolume 1");
  EXPECT_EQ(calls[50].call, "SetMasterVolume 32");
  EXPECT_EQ(calls[98].call, "SetMasterVolume 63");
  EXPECT_EQ(calls[99].call, "SetMasterVolume 63");
}

TEST_F(Transitions, ClosingBandDrawsIntoTheVirtualScreenAndEndsBelowZero) {
  for (bool music : {false, true}) {
    SetUp();
    MusicEnabled = music;
    BandHalfHeight = 99;
    StarsEnd = false;
    std::vector<MusicCall> calls = PlayerCallsOf([] {
      for (int step = 1; step <= 100; step++) {
        // Read before the call because the step draws at the old height and then lowers it: 99
        // gives rows 199 and 0, and 0 gives rows 100 and 99.
        int16_t h = BandHalfHeight;
        ASSERT_FALSE(StarsEnd) << "step " << step;
        // The step adds only its two lines, so those of the step before must be wiped first.
        ClearBuffer(VirtualScreen, 255);
        ClosingBand();
        ASSERT_EQ(BandHalfHeight, h - 1);
        ASSERT_TRUE(
            FrameIs(Virtual(), [h](int, int y) { return y == h + 100 || y == 99 - h ? 250 : 255; }))
            << "step " << step;
      }
    });
    EXPECT_TRUE(StarsEnd);
    EXPECT_EQ(BandHalfHeight, -1);
    EXPECT_EQ(retrace::Count(), 0u);  // the star loop waits, not the step
    EXPECT_TRUE(std::all_of(Vga(), Vga() + 64000, [](uint8_t c) { return c == 255; }));
    if (!music) {
      EXPECT_TRUE(calls.empty());
      continue;
    }
    ASSERT_EQ(calls.size(), 100u);
    for (int m = 0; m < 100; m++) EXPECT_EQ(calls[m].call, VolumeCall(99 - m)) << m;
    EXPECT_EQ(calls.front().call, "SetMasterVolume 63");
    EXPECT_EQ(calls.back().call, "SetMasterVolume 0");
  }
}

TEST_F(Transitions, LineCollapseLeavesTheDotInTheMiddle) {
  auto line = [](int, int y) { return y == 99 || y == 100 ? 250 : 255; };
  OpeningSweep();
  ASSERT_TRUE(FrameIs(Vga(), line));
  struct Case {
    int16_t j;
    // Step j erases columns 159 - j and 160 + j: 80 gives 79 and 240.
    int erasedLeft, erasedRight;  // columns erased by the step
  } cases[] = {{159, 0, 319}, {158, 1, 318}, {80, 79, 240}, {1, 158, 161}};
  for (const Case& c : cases) {
    SetUp();
    OpeningSweep();
    CollapseStep(c.j);
    EXPECT_TRUE(FrameIs(
        Vga(),
        [&](int x, int y) { return x == c.erasedLeft || x == c.erasedRight ? 255 : line(x, y); }))
        << "j " << c.j;
  }
  SetUp();
  OpeningSweep();
  LineCollapse();
  // The sweep takes 80 retraces and the collapse 159, one for each j from 159 down to 1; columns
  // 159 and 160, which j = 0 would erase, remain as the dot.
  EXPECT_EQ(retrace::Count(), 80u + 159u);
  EXPECT_TRUE(FrameIs(Vga(), [](int x, int y) {
    return (y == 99 || y == 100) && (x == 159 || x == 160) ? 250 : 255;
  }));
}

}  // namespace
