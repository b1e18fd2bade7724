#include "effects/starfield.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "effects/trig_table.h"
#include "host/record/framelog.h"
#include "music/music_state.h"
#include "platform/random.h"
#include "platform/trace.h"
#include "tests/support/fade_volumes.h"
#include "tests/support/machine.h"
#include "tests/support/trace_capture.h"
#include "video/palette.h"
#include "video/screen.h"

namespace {

TrigEntry Table[kTrigEntries];

class Starfield : public ::testing::Test {
 protected:
  void SetUp() override {
    StartShowMachine();
    TrigTable = Table;
    for (int16_t i = 0; i < kTrigEntries; i++) BuildTrigEntry(i);
    SavePalette();
    MusicEnabled = false;
    rnd::SetFixedSeed(7);
  }
  void TearDown() override {
    rnd::ClearFixedSeed();
    MusicEnabled = false;
    trace::Close();
  }

  static const uint8_t* Vga() { return FrameBytes(VgaFrame); }
  static const uint8_t* Virtual() { return FrameBytes(VirtualScreen); }
  static bool RowIs(const uint8_t* frame, int y, uint8_t colour) {
    return std::all_of(frame + y * 320, frame + y * 320 + 320,
                       [colour](uint8_t c) { return c == colour; });
  }
  // Only stars in the first slots; the rest far outside the screen.
  static void OnlyStars(const std::vector<Star>& stars) {
    for (int16_t n = 0; n < kStars; n++) {
      BaseStars[n] = {1, 1, static_cast<int16_t>(n + 1)};
      ProjectedStars[n] = {0, 0};
    }
    for (size_t n = 0; n < stars.size(); n++) BaseStars[n] = stars[n];
  }
};

// The frame the order predicts: `base` turned by `angle` and drawn by the
// effect's own steps, each pinned star by star by the tests below, so that
// the order test re-codes none of their arithmetic. The effect's state is
// left as it was.
std::vector<uint8_t> FrameOf(const std::vector<Star>& base, int16_t angle) {
  std::vector<Star> rotated(RotatedStars, RotatedStars + kStars);
  std::vector<Star> stars(BaseStars, BaseStars + kStars);
  std::vector<ScreenPoint> projected(ProjectedStars, ProjectedStars + kStars);
  uint8_t* virtualScreen = FrameBytes(VirtualScreen);
  std::vector<uint8_t> saved(virtualScreen, virtualScreen + 64000);
  std::copy(base.begin(), base.end(), BaseStars);
  RotateStars(angle);
  ProjectStars();
  ClearBuffer(VirtualScreen, 255);
  PlotStars();
  std::vector<uint8_t> frame(virtualScreen, virtualScreen + 64000);
  std::copy(saved.begin(), saved.end(), virtualScreen);
  std::copy(projected.begin(), projected.end(), ProjectedStars);
  std::copy(stars.begin(), stars.end(), BaseStars);
  std::copy(rotated.begin(), rotated.end(), RotatedStars);
  return frame;
}

// The swing angle of phase t, from the swing step (pinned by its samples).
int16_t SwingAngle(int t) {
  int16_t phase = SwingPhase, angle = StarAngle;
  SwingPhase = static_cast<int16_t>(t == 0 ? 360 : t - 1);
  AdvanceSwing();
  int16_t swing = StarAngle;
  SwingPhase = phase;
  StarAngle = angle;
  return swing;
}

TEST(StarRounding, HalvesAwayFromZero) {
  struct Case {
    double v;
    int16_t want;
  } cases[] = {{0.5, 1},
               {-0.5, -1},
               {2.5, 3},
               {-2.5, -3},
               {1.4999, 1},
               {-1.4999, -1},
               {0.49999999999999994, 0},
               {-0.49999999999999994, 0},
               {2.5000000000000004, 3},
               {183.1414, 183},
               {176.8586, 177},
               {-0.0, 0},
               {225.5, 226},
               {-225.5, -226},
               {359.99999999999994, 360}};
  for (const Case& c : cases) EXPECT_EQ(RoundToInt(c.v), c.want) << c.v;
  // Everywhere the rotation and the swing can reach, the library's round.
  for (int i = -2400000; i <= 2400000; i++) {
    double v = i / 10000.0 + (i % 7) * 1e-13;
    ASSERT_EQ(RoundToInt(v), static_cast<int16_t>(std::round(v))) << v;
  }
}

TEST_F(Starfield, RotationByTheTable) {
  struct Case {
    int16_t angle, x, y, wantX, wantY;
  } cases[] = {
      {0, 37, -5, 37, -5},
      {90, 37, -5, 5, 37},
      {180, 37, -5, -37, 5},
      {270, 37, -5, -5, -37},
      {360, 37, -5, 37, -5},
      {90, -160, 159, -159, -160},
      {180, -160, -160, 160, 160},
      {270, 159, -160, -160, -159},
      {360, -160, 159, -160, 159},
      // Rounded, not truncated: -111.60 and -6.70; 2.5000000000000004 and -2.50...
      {30, -100, 50, -112, -7},
      {60, 5, 0, 3, 4},
      {60, -5, 0, -3, -4},
      {120, 159, -160, 59, 218},
      {1, -160, -160, -157, -163},
  };
  for (const Case& c : cases) {
    OnlyStars({{c.x, c.y, 123}});
    RotateStars(c.angle);
    EXPECT_EQ(RotatedStars[0].x, c.wantX) << c.angle << " (" << c.x << "," << c.y << ")";
    EXPECT_EQ(RotatedStars[0].y, c.wantY) << c.angle << " (" << c.x << "," << c.y << ")";
    EXPECT_EQ(RotatedStars[0].z, 123);
  }
}

TEST_F(Starfield, QuarterTurnsAreExactForEveryStar) {
  InitStars();
  for (int16_t angle : {0, 90, 180, 270, 360}) {
    RotateStars(angle);
    for (int16_t n = 0; n < kStars; n++) {
      const Star& b = BaseStars[n];
      const Star& r = RotatedStars[n];
      Star want = angle == 90    ? Star{static_cast<int16_t>(-b.y), b.x, b.z}
                  : angle == 180 ? Star{static_cast<int16_t>(-b.x), static_cast<int16_t>(-b.y), b.z}
                  : angle == 270 ? Star{b.y, static_cast<int16_t>(-b.x), b.z}
                                 : b;
      ASSERT_EQ(r.x, want.x) << angle << " star " << n;
      ASSERT_EQ(r.y, want.y) << angle << " star " << n;
      ASSERT_EQ(r.z, b.z);
    }
  }
}

TEST_F(Starfield, ProjectionTruncatesTowardZero) {
  struct Case {
    Star r;
    int16_t sx, sy;
  } cases[] = {{{-1, 1, 3}, 118, 142},      {{100, 50, 400}, 192, 116},
               {{1, -1, 1}, 288, -28},      {{-226, 226, 1}, -28768, 29028},
               {{0, 0, 7}, 160, 100},       {{-3, -2, 400}, 160, 100},
               {{160, -100, 64}, 480, -100}};
  for (const Case& c : cases) {
    for (Star& s : RotatedStars) s = {1, 1, 1};
    RotatedStars[399] = c.r;
    ProjectStars();
    EXPECT_EQ(ProjectedStars[399].sx, c.sx) << c.r.x << "," << c.r.y << "," << c.r.z;
    EXPECT_EQ(ProjectedStars[399].sy, c.sy) << c.r.x << "," << c.r.y << "," << c.r.z;
  }
}

TEST_F(Starfield, PlotBoundsAreStrict) {
  struct Case {
    int16_t sx, sy, h;
    bool plotted;
  } cases[] = {
      {0, 100, 99, false},   {1, 100, 99, true},    {319, 100, 99, true}, {320, 100, 99, false},
      {-28, 100, 99, false}, {160, 0, 99, false},   {160, 1, 99, true},   {160, 198, 99, true},
      {160, 199, 99, false}, {160, -28, 99, false}, {160, 99, 0, false},  {160, 100, 0, false},
      {160, 99, 1, true},    {160, 100, 1, true},   {160, 98, 1, false},  {160, 101, 1, false},
      {160, 99, -1, false},  {160, 100, -1, false}, {5, 50, 49, false},   {5, 51, 49, true},
  };
  for (const Case& c : cases) {
    ClearBuffer(VirtualScreen, 255);
    OnlyStars({{1, 1, 50}});
    ProjectedStars[0] = {c.sx, c.sy};
    BandHalfHeight = c.h;
    PlotStars();
    int changed = 0;
    for (int i = 0; i < 64000; i++) changed += Virtual()[i] != 255;
    EXPECT_EQ(changed, c.plotted ? 1 : 0) << c.sx << "," << c.sy << " h " << c.h;
    if (c.plotted) {
      EXPECT_EQ(Virtual()[c.sy * 320 + c.sx], 166);
    }
  }
}

TEST_F(Starfield, DepthColoursAndLaterStarsWin) {
  struct Case {
    int16_t z;
    uint8_t colour;
  } cases[] = {{1, 166}, {100, 166}, {101, 167}, {300, 167}, {301, 168}, {400, 168}};
  BandHalfHeight = 99;
  for (const Case& c : cases) {
    OnlyStars({{1, 1, c.z}});
    ProjectedStars[0] = {10, 20};
    PlotStars();
    EXPECT_EQ(Virtual()[20 * 320 + 10], c.colour) << c.z;
  }
  // Two stars on one pixel: the higher number is plotted last.
  OnlyStars({{1, 1, 400}, {1, 1, 5}});
  ProjectedStars[0] = ProjectedStars[1] = {30, 40};
  PlotStars();
  EXPECT_EQ(Virtual()[40 * 320 + 30], 166);
}

TEST_F(Starfield, AdvanceWrapsAndKeepsAPermutation) {
  struct Case {
    int16_t z, after;
  } cases[] = {{400, 398}, {3, 1}, {2, 400}, {1, 399}, {200, 198}};
  for (const Case& c : cases) {
    OnlyStars({{1, 1, c.z}});
    AdvanceStars();
    EXPECT_EQ(BaseStars[0].z, c.after) << c.z;
  }
  InitStars();
  for (int frame = 1; frame <= 450; frame++) {
    AdvanceStars();
    std::vector<int16_t> depths;
    for (const Star& s : BaseStars) depths.push_back(s.z);
    std::sort(depths.begin(), depths.end());
    for (int16_t n = 0; n < kStars; n++) ASSERT_EQ(depths[n], n + 1) << "frame " << frame;
  }
  // 200 frames bring every star back to its depth.
  InitStars();
  for (int frame = 0; frame < 200; frame++) AdvanceStars();
  for (int16_t n = 0; n < kStars; n++) EXPECT_EQ(BaseStars[n].z, n + 1);
}

TEST_F(Starfield, InitStarsDrawsXThenYAndRedrawsZeros) {
  for (uint32_t seed : {1u, 7u, 12345u}) {
    rnd::SetFixedSeed(seed);
    InitStars();
    // The same draws by hand: x, then y, both again while either is 0.
    rnd::Randomize();
    for (int16_t n = 0; n < kStars; n++) {
      int x, y;
      for (;;) {
        x = rnd::Random(320) - 160;
        y = rnd::Random(320) - 160;
        if (x != 0 && y != 0) break;
      }
      ASSERT_EQ(BaseStars[n].x, x) << "seed " << seed << " star " << n;
      ASSERT_EQ(BaseStars[n].y, y) << "seed " << seed << " star " << n;
      EXPECT_EQ(BaseStars[n].z, n + 1);
      EXPECT_GE(x, -160);
      EXPECT_LE(x, 159);
      EXPECT_GE(y, -160);
      EXPECT_LE(y, 159);
    }
  }
  // Seeds that hit a 0 in the first draws must still give no 0.
  for (uint32_t seed = 0; seed < 300; seed++) {
    rnd::SetFixedSeed(seed);
    InitStars();
    for (const Star& s : BaseStars) ASSERT_TRUE(s.x != 0 && s.y != 0) << "seed " << seed;
  }
}

TEST_F(Starfield, SwingAngleSamplesAndWrap) {
  struct Case {
    int16_t t, angle;
  } cases[] = {{1, 183}, {2, 186},   {45, 307},  {90, 360}, {180, 180},
               {270, 0}, {359, 177}, {360, 180}, {0, 180}};
  for (const Case& c : cases) {
    SwingPhase = static_cast<int16_t>(c.t == 0 ? 360 : c.t - 1);
    AdvanceSwing();
    EXPECT_EQ(SwingPhase, c.t);
    EXPECT_EQ(StarAngle, c.angle) << "t " << c.t;
  }
}

TEST_F(Starfield, DisplayedFramesFollowTheFrameOrder) {
  // Frame k shows the stars moved k - 1 times nearer, turned by 180 for
  // k = 1 and 2 and by the swing angle of phase k - 2 after that; the
  // VirtualScreen is clear again once the frame has been shown. The copy
  // comes right after the retrace wait: what a retrace shows is the frame
  // before.
  ScratchDir dir;
  std::string logFile = dir / "frames.txt";
  framelog::Open(logFile);
  StartStars();
  EXPECT_EQ(retrace::Count(), 1u);  // the palette comes back in one retrace
  std::vector<Star> base(BaseStars, BaseStars + kStars);
  std::vector<unsigned long> crcs;
  for (int k = 1; k <= 400; k++) {
    StarFrame();
    int16_t angle = k <= 2 ? 180 : SwingAngle((k - 2) % 361);
    std::vector<uint8_t> want = FrameOf(base, angle);
    crcs.push_back(crc32(0, want.data(), 64000));
    ASSERT_EQ(0, std::memcmp(Vga(), want.data(), 64000)) << "frame " << k;
    ASSERT_TRUE(std::all_of(Virtual(), Virtual() + 64000, [](uint8_t c) { return c == 255; }));
    ASSERT_EQ(retrace::Count(), static_cast<uint32_t>(k + 1));
    for (int16_t n = 0; n < kStars; n++) {
      ASSERT_EQ(RotatedStars[n].z, BaseStars[n].z);
      base[n].z = static_cast<int16_t>(base[n].z - 2 < 1 ? base[n].z + 398 : base[n].z - 2);
    }
  }
  framelog::Close();
  std::vector<std::string> log;
  std::ifstream in(logFile);
  for (std::string line; std::getline(in, line);) log.push_back(line);
  ASSERT_EQ(log.size(), 401u);
  for (int k = 2; k <= 400; k++) {
    char want[16];
    std::snprintf(want, sizeof want, "%08lx", crcs[k - 2]);
    // "<retrace> <mode> <frame crc> ...": retrace k + 1 is frame k's wait.
    ASSERT_EQ(log[k].substr(log[k].find(' ', log[k].find(' ') + 1) + 1, 8), want) << log[k];
  }
  EXPECT_FALSE(StarsClosing);
  EXPECT_EQ(BandHalfHeight, 99);
}

TEST_F(Starfield, EscStartsTheClosingInTheNextFrame) {
  StartStars();
  for (int k = 1; k <= 4; k++) StarFrame();
  keyboard::StoreKey('a', keyboard::ScanCodeOf('a'));
  StarFrame();  // frame 5 reads a key that is not Esc
  EXPECT_EQ(LastKey, 'a');
  EXPECT_FALSE(StarsClosing);
  keyboard::StoreKey(27, keyboard::scan::kEsc);
  StarFrame();  // frame 6 reads the Esc and is still a full frame
  EXPECT_TRUE(StarsClosing);
  EXPECT_EQ(BandHalfHeight, 99);
  EXPECT_TRUE(RowIs(Vga(), 0, 255));
  EXPECT_TRUE(RowIs(Vga(), 199, 255));
  int frames = 0;
  while (!StarsEnd) {
    int16_t h = BandHalfHeight;
    // Keys during the closing are read and change nothing.
    if (frames == 10) keyboard::StoreKey(27, keyboard::scan::kEsc);
    if (frames == 20) keyboard::StoreKey('q', keyboard::ScanCodeOf('q'));
    StarFrame();
    frames++;
    ASSERT_EQ(BandHalfHeight, h - 1);
    ASSERT_TRUE(RowIs(Vga(), h + 100, 250)) << "closing frame " << frames;
    ASSERT_TRUE(RowIs(Vga(), 99 - h, 250)) << "closing frame " << frames;
    // One black row inside each line, nothing outside the band.
    for (int y = 0; y < 200; y++) {
      if (y == h + 100 || y == 99 - h) continue;
      if (y > 99 - h + 1 && y < h + 99) continue;
      ASSERT_TRUE(RowIs(Vga(), y, 255)) << "closing frame " << frames << " row " << y;
    }
  }
  EXPECT_EQ(frames, 100);
  EXPECT_EQ(BandHalfHeight, -1);
  EXPECT_EQ(LastKey, 'q');
  EXPECT_EQ(keyboard::Waiting(), 0);
  // The last frame: the two white rows alone.
  for (int y = 0; y < 200; y++) EXPECT_TRUE(RowIs(Vga(), y, y == 99 || y == 100 ? 250 : 255)) << y;
}

TEST_F(Starfield, StarLoopRunsUntilTheBandHasClosed) {
  // The Esc comes when retrace 50 begins, which frame 49 waits for and reads:
  // frames 50 ... 149 are the closing, the last one waits for retrace 150.
  struct Case {
    bool music;
  } cases[] = {{true}, {false}};
  for (const Case& c : cases) {
    ResetPc("@50:esc");
    BuildRowOffsets();
    AllocVirtualScreen();
    ClearBuffer(VirtualScreen, 255);
    MusicEnabled = c.music;
    TraceCapture capture;
    StarLoop();
    std::vector<MusicCall> calls = capture.MusicCalls();
    EXPECT_EQ(retrace::Count(), 150u);
    EXPECT_EQ(LastKey, 27);
    EXPECT_EQ(BandHalfHeight, -1);
    if (!c.music) {
      EXPECT_TRUE(calls.empty());
      continue;
    }
    ASSERT_EQ(calls.size(), 100u);
    for (int m = 0; m < 100; m++) {
      EXPECT_EQ(calls[m].call, "SetMasterVolume " + std::to_string(kFadeVolumes[99 - m]));
      EXPECT_EQ(calls[m].retrace, static_cast<uint32_t>(50 + m));
    }
    EXPECT_EQ(calls.front().call, "SetMasterVolume 63");
    EXPECT_EQ(calls.back().call, "SetMasterVolume 0");
  }
}

}  // namespace
