// The loading screen: progress bar, scroller, colour rotation, labels, the
// key rules during and after the build, and the fade.
#include "effects/loading_screen.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "effects/trig_table.h"
#include "tests/support/machine.h"
#include "tests/support/palette.h"
#include "video/font.h"
#include "video/palette.h"
#include "video/screen.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A headless PC in graphics mode with a patterned font (every byte tells its
// glyph, column and row apart, the space glyph included), a scroll text and
// the table's storage. A key far in the future keeps the headless host from
// ending a run that polls for keys for a long time.
struct ScreenFixture {
  Bytes font = Bytes(kFontBytes);
  Bytes text = Bytes(kScrollTextBytes);
  std::vector<TrigEntry> table = std::vector<TrigEntry>(kTrigEntries);

  explicit ScreenFixture(const std::string& keys = "@1000000:z") {
    ResetPc(keys);
    BuildRowOffsets();
    SetGraphicsMode();
    ClearBuffer(VgaFrame, 255);
    for (uint32_t i = 0; i < kFontBytes; i++) {
      uint32_t g = i / 400, b = i % 400;
      font[i] = static_cast<uint8_t>(g * 37 + b * 11 + b / 20);
    }
    for (uint32_t i = 0; i < kScrollTextBytes; i++) text[i] = static_cast<uint8_t>(33 + i % 58);
    FontBuffer = font.data();
    ScrollText = text.data();
    TrigTable = table.data();
    ResetLoadingScreen();
  }
  ~ScreenFixture() {
    FontBuffer = nullptr;
    ScrollText = nullptr;
    TrigTable = nullptr;
  }
  uint8_t GlyphAt(uint8_t c, int j, int k) const { return font[(c - 32) * 400 + 20 * j + k]; }
};

uint8_t Pixel(int x, int y) {
  return FrameBytes(VgaFrame)[y * 320 + x];
}

Bytes Rows(int y0, int y1) {
  const uint8_t* f = FrameBytes(VgaFrame);
  return Bytes(f + y0 * 320, f + (y1 + 1) * 320);
}

void DistinctColours() {
  for (int i = 0; i <= 255; i++) {
    SetDacEntry(static_cast<uint8_t>(i), i % 64, (i / 4) % 64, (i * 7) % 64);
  }
}

TEST(LoadingScreen, BarGetsColumns0To319OneAtMostPerIteration) {
  ScreenFixture fx;
  std::vector<int> drawnIn(320, -1);
  int empty = 0;
  for (int it = 0; it < kTrigEntries; it++) {
    int16_t before = BarColumn;
    LoadingIteration();
    ASSERT_LE(BarColumn - before, 1) << it;
    if (BarColumn == before) {
      empty++;
    } else {
      drawnIn[before] = it;
    }
    ASSERT_EQ(LoadCount, it + 1);
  }
  EXPECT_EQ(BarColumn, 320);
  EXPECT_EQ(empty, 41);
  EXPECT_EQ(drawnIn[0], 0);
  EXPECT_EQ(drawnIn[1], 2);  // none in the second iteration
  EXPECT_EQ(drawnIn[319], 360);
  for (int x = 0; x < 320; x++) {
    for (int y = 158; y <= 167; y++) ASSERT_EQ(Pixel(x, y), 100 + x / 5) << x << "," << y;
    EXPECT_EQ(Pixel(x, 157), 255) << x;
    EXPECT_EQ(Pixel(x, 168), 255) << x;
  }
  // One entry per iteration, all 361 of them.
  for (int i = 0; i < kTrigEntries; i++) {
    EXPECT_EQ(fx.table[i].sine, std::sin(DegToRad(i))) << i;
    EXPECT_EQ(fx.table[i].cosine, std::cos(DegToRad(i))) << i;
  }
  // The build is over: further iterations draw no column and build nothing.
  Bytes bar = Rows(158, 167);
  LoadingIteration();
  EXPECT_EQ(LoadCount, 361);
  EXPECT_EQ(Rows(158, 167), bar);
}

TEST(LoadingScreen, ScrollerStepFeedsFourGlyphColumns) {
  for (int16_t s = 0; s <= 4; s++) {
    ScreenFixture fx;
    uint8_t* frame = FrameBytes(VgaFrame);
    for (int i = 0; i < 64000; i++) frame[i] = static_cast<uint8_t>(i * 3 + i / 320);
    Bytes before(frame, frame + 64000);
    ScrollIndex = 5;
    uint8_t c = fx.text[4];
    ScrollStep(s);
    for (int y = 132; y <= 151; y++) {
      for (int x = 0; x <= 315; x++) ASSERT_EQ(Pixel(x, y), before[y * 320 + x + 4]) << s;
      for (int x = 316; x <= 319; x++) {
        // Step 2 gives glyph columns 8..11.
        ASSERT_EQ(Pixel(x, y), fx.GlyphAt(c, 4 * s + x - 316, y - 132)) << s << " " << x;
      }
    }
    for (int y : {131, 152}) {
      for (int x = 0; x < 320; x++) ASSERT_EQ(Pixel(x, y), before[y * 320 + x]) << s;
    }
  }
}

TEST(LoadingScreen, AnIterationScrollsOneWholeCharacterAndTheTextRepeats) {
  ScreenFixture fx;
  // After the build, so that only the scroller and the rotation run.
  LoadCount = 361;
  ScrollIndex = 1834;
  LoadingIteration();
  EXPECT_EQ(ScrollIndex, 1);
  LoadingIteration();
  EXPECT_EQ(ScrollIndex, 2);
  // Character 1834 now stands in columns 280..299, character 1 in 300..319.
  for (int y = 132; y <= 151; y++) {
    for (int j = 0; j < 20; j++) {
      ASSERT_EQ(Pixel(280 + j, y), fx.GlyphAt(fx.text[1833], j, y - 132));
      ASSERT_EQ(Pixel(300 + j, y), fx.GlyphAt(fx.text[0], j, y - 132));
    }
  }
}

TEST(LoadingScreen, ScrollCharactersWithoutAGlyphShowTheSpaceGlyph) {
  for (int code : {0, 31, 94, 97, 255}) {
    ScreenFixture fx;
    fx.text[0] = static_cast<uint8_t>(code);
    LoadCount = 361;
    LoadingIteration();
    for (int y = 132; y <= 151; y++) {
      for (int j = 0; j < 20; j++)
        ASSERT_EQ(Pixel(300 + j, y), fx.GlyphAt(' ', j, y - 132)) << code;
    }
  }
}

TEST(LoadingScreen, ColourRotationMovesEightRegistersOnePlace) {
  ScreenFixture fx;
  DistinctColours();
  Bytes start = DacSnapshot();
  CycleColours();
  Bytes once = DacSnapshot();
  for (int r = 0; r <= 255; r++) {
    int from = r == 238 ? 245 : (r >= 239 && r <= 245 ? r - 1 : r);
    for (int c = 0; c < 3; c++) EXPECT_EQ(once[3 * r + c], start[3 * from + c]) << r;
  }
  for (int i = 1; i < 8; i++) CycleColours();
  EXPECT_EQ(DacSnapshot(), start);
  // An iteration rotates twice.
  LoadingIteration();
  CycleColours();
  CycleColours();
  CycleColours();
  CycleColours();
  CycleColours();
  CycleColours();
  EXPECT_EQ(DacSnapshot(), start);
}

TEST(LoadingScreen, SecondLabelKeepsTheEdgesOfTheFirst) {
  ScreenFixture fx;
  LoadingIteration();  // LoadCount 0: "  LOADING DATA  " at (0, 174)
  const std::string first = "  LOADING DATA  ";
  for (int i = 0; i < 16; i++) {
    for (int j = 0; j < 20; j++) {
      ASSERT_EQ(Pixel(20 * i + j, 180), fx.GlyphAt(first[i], j, 180 - 174)) << i;
    }
  }
  Bytes label = Rows(174, 193);
  for (int it = 1; it < 360; it++) LoadingIteration();
  EXPECT_EQ(Rows(174, 193), label);
  LoadingIteration();  // LoadCount 360: " PRESS ANY KEY " at (10, 174)
  const std::string second = " PRESS ANY KEY ";
  for (int y = 174; y <= 193; y++) {
    for (int x = 0; x < 320; x++) {
      uint8_t want = x < 10 || x >= 310 ? label[(y - 174) * 320 + x]
                                        : fx.GlyphAt(second[(x - 10) / 20], (x - 10) % 20, y - 174);
      ASSERT_EQ(Pixel(x, y), want) << x << "," << y;
    }
  }
}

TEST(LoadingScreen, KeysDuringTheBuildAreThrownAwayOnePerIteration) {
  struct Case {
    int storeAt;  // keys stored before this iteration (LoadCount at its start)
    int keys;
    int waitingAfterBuild;  // after the iteration that builds entry 360
    int fadeCount;          // fade steps done plus one, then
  } cases[] = {
      {0, 4, 0, 1},   {0, 15, 0, 1},
      {355, 4, 0, 1}, {358, 3, 1, 2},  // two thrown away, the third starts the fade at once
      {360, 1, 1, 2},                  // pressed in the iteration that builds entry 360
      {360, 2, 2, 2},
  };
  for (const Case& c : cases) {
    ScreenFixture fx;
    for (int it = 0; it < kTrigEntries; it++) {
      if (it == c.storeAt) {
        for (int k = 0; k < c.keys; k++) keyboard::StoreKey('a', keyboard::ScanCodeOf('a'));
      }
      int waiting = keyboard::Waiting();
      LoadingIteration();
      if (it < 360) {
        ASSERT_EQ(keyboard::Waiting(), std::max(waiting - 1, 0)) << c.storeAt << " " << it;
      }
    }
    EXPECT_EQ(keyboard::Waiting(), c.waitingAfterBuild) << c.storeAt;
    EXPECT_EQ(FadeCount, c.fadeCount) << c.storeAt;
  }
}

TEST(LoadingScreen, WithoutAKeyTheScreenKeepsRunning) {
  ScreenFixture fx;
  DistinctColours();
  for (int it = 0; it < kTrigEntries + 400; it++) LoadingIteration();
  EXPECT_FALSE(LoadingDone);
  EXPECT_EQ(FadeCount, 1);
  // No fade: 761 iterations rotate 1522 places, 2 modulo 8.
  Bytes dac = DacSnapshot();
  DistinctColours();
  CycleColours();
  CycleColours();
  EXPECT_EQ(dac, DacSnapshot());
}

TEST(LoadingScreen, FadeStepLowersEveryComponentBy2NotBelow0) {
  ScreenFixture fx;
  LoadCount = 361;
  struct Case {
    uint8_t index, in[3], out[3];
  } cases[] = {
      {0, {0, 1, 2}, {0, 0, 0}},
      {1, {3, 63, 4}, {1, 61, 2}},
      {100, {5, 62, 61}, {3, 60, 59}},
      {255, {63, 63, 63}, {61, 61, 61}},
  };
  for (const Case& c : cases) SetDacEntry(c.index, c.in[0], c.in[1], c.in[2]);
  keyboard::StoreKey(' ', keyboard::ScanCodeOf(' '));
  LoadingIteration();
  EXPECT_EQ(FadeCount, 2);
  EXPECT_EQ(keyboard::Waiting(), 1);  // the key is not read
  for (const Case& c : cases) {
    uint8_t r, g, b;
    GetDacEntry(c.index, r, g, b);
    EXPECT_EQ((Bytes{r, g, b}), (Bytes{c.out[0], c.out[1], c.out[2]})) << int(c.index);
  }
}

TEST(LoadingScreen, WholeScreenEndsAfterTheFadeWithOneKeyRead) {
  // A key during the build (thrown away), then two after it: the first
  // starts the fade and is read at the end, the second stays for the
  // starfield.
  ScreenFixture fx("@100:a,@1900:b,@1901:c");
  DistinctColours();
  LoadingScreen();
  EXPECT_TRUE(LoadingDone);
  EXPECT_EQ(FadeCount, 65);
  EXPECT_EQ(DacSnapshot(), Bytes(768, 0));
  ASSERT_EQ(keyboard::Waiting(), 1);
  EXPECT_EQ(keyboard::ReadKey(), 'c');
  // 361 build iterations of five retraces; 19 more of five, the last of
  // which meets retrace 1900, sees the key and makes the first fade step
  // with its sixth retrace; then 63 fade iterations of six.
  EXPECT_EQ(retrace::Count(), 361u * 5 + 19 * 5 + 1 + 63 * 6);
}

}  // namespace
