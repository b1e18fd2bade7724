// The show's effects in the real program, headless with a fixed seed: the
// frames a viewer sees at the opening, the closing and the collapse, the
// starfield frame by frame, the volume the player is given, and how long
// each phase lasts. Every check works on colour indices (the frame log's
// checksums) or on player calls, so none depends on the picture's content.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "effects/starfield.h"
#include "effects/trig_table.h"
#include "music/music_state.h"
#include "platform/random.h"
#include "tests/support/child_process.h"
#include "tests/support/fade_volumes.h"
#include "tests/support/machine.h"
#include "tests/support/trace_capture.h"
#include "video/screen.h"

namespace {

// y and n in the dialog (a card, settings unknown), the key that ends it; an
// Esc while the loading screen is still building its table; a key once the
// table is complete; Esc in the stars.
const char* kKeys = "@10:y,@11:n,@12:x,@400:esc,@2200:space,@3000:esc";

struct Event {
  uint32_t retrace;
  std::string text;
};

struct ShowRun {
  int exitCode = -1;
  std::string err;
  bool resourcesMissing = false;
  std::vector<Event> events;
  std::map<uint32_t, std::string> frameCrc;  // retrace -> checksum of the frame it showed
  std::map<uint32_t, std::string> mode;

  uint32_t RetraceOf(const std::string& text) const {
    for (const Event& e : events) {
      if (e.text == text) return e.retrace;
    }
    ADD_FAILURE() << "no event " << text;
    return 0;
  }
  std::vector<Event> Starting(const std::string& prefix) const {
    std::vector<Event> out;
    for (const Event& e : events) {
      if (e.text.rfind(prefix, 0) == 0) out.push_back(e);
    }
    return out;
  }
  bool MusicOn() const { return !Starting("music InitPlayer").empty(); }
};

const ShowRun& TheShow() {
  static ShowRun run = [] {
    ShowRun r;
    ScratchDir dir;
    namespace fs = std::filesystem;
    fs::path data = fs::path(QUOR_SOURCE_DIR) / "data";
    for (const char* name : {"QUORDEMO.FNT", "QUORDEMO.PCX", "QUORDEMO.TXT", "Quordemo.mod"}) {
      if (fs::exists(data / name)) {
        fs::copy_file(data / name, dir.path / name);
      } else if (std::string(name) == "Quordemo.mod") {
        // The music is on as soon as the file is there; the player copes
        // with one it cannot play.
        std::ofstream(dir.path / name) << "not a module";
      } else {
        r.resourcesMissing = true;
      }
    }
    ProgramRun p = RunProgram(QUOR_BARE_PROGRAM,
                              {"--headless", "--seed", "1", "--keys", kKeys, "--trace",
                               dir / "trace", "--frame-log", dir / "frames"},
                              dir.path.string());
    r.exitCode = p.exitCode;
    r.err = p.err;
    for (const std::string& line : ReadLines(dir / "trace")) {
      size_t space = line.find(' ');
      r.events.push_back(
          {static_cast<uint32_t>(std::stoul(line.substr(0, space))), line.substr(space + 1)});
    }
    for (const std::string& line : ReadLines(dir / "frames")) {
      std::istringstream in(line);
      uint32_t n;
      std::string mode, frame;
      in >> n >> mode >> frame;
      r.frameCrc[n] = frame;
      r.mode[n] = mode;
    }
    return r;
  }();
  return run;
}

// The checksum the frame log writes for a frame given pixel by pixel.
std::string CrcOf(const std::function<uint8_t(int, int)>& pixel) {
  std::vector<uint8_t> frame(64000);
  for (int y = 0; y < 200; y++) {
    for (int x = 0; x < 320; x++) frame[y * 320 + x] = pixel(x, y);
  }
  char text[16];
  std::snprintf(text, sizeof text, "%08lx", crc32(0, frame.data(), 64000));
  return text;
}

std::string CrcOf(const uint8_t* frame) {
  char text[16];
  std::snprintf(text, sizeof text, "%08lx", crc32(0, frame, 64000));
  return text;
}

// Rows 99 and 100 white from s sweep steps (s = 80: the whole line).
std::string SweepCrc(int s) {
  return CrcOf([s](int x, int y) -> uint8_t {
    bool white = (y == 99 && x < 4 * s) || (y == 100 && x >= 320 - 4 * s);
    return white ? 250 : 255;
  });
}

// Two white rows on black.
std::string RowsCrc(int top, int bottom) {
  return CrcOf([=](int, int y) -> uint8_t { return y == top || y == bottom ? 250 : 255; });
}

// The line after s collapse steps: columns s ... 319 - s are left.
std::string CollapseCrc(int s) {
  return CrcOf([s](int x, int y) -> uint8_t {
    bool white = (y == 99 || y == 100) && x >= s && x <= 319 - s;
    return white ? 250 : 255;
  });
}

class ShowEffectsE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    const ShowRun& run = TheShow();
    if (run.exitCode != 0 && run.resourcesMissing) {
      GTEST_SKIP() << "the loose resource files are not in data/ yet: " << run.err;
    }
    ASSERT_EQ(run.exitCode, 0) << run.err;
  }
  void TearDown() override {
    rnd::ClearFixedSeed();
    MusicEnabled = false;
  }
  static const ShowRun& Run() { return TheShow(); }
  // Retrace of the key read that ends the loading screen: the last before the
  // font store is given back.
  static uint32_t LoadingEnd() {
    uint32_t freed = Run().RetraceOf("free 24800");
    uint32_t last = 0;
    for (const Event& e : Run().Starting("key ")) {
      if (e.retrace <= freed) last = e.retrace;
    }
    return last;
  }
  // Retrace of the Esc read in the stars.
  static uint32_t EscRead() { return Run().Starting("key 27").back().retrace; }
  static void NeedMusic() {
    if (!Run().MusicOn()) GTEST_SKIP() << "the dialog did not turn the music on";
  }
};

TEST_F(ShowEffectsE2E, OpeningSweepTakes80FramesFromBothEnds) {
  // Nothing waits between the mode set and the sweep: retrace M + 1 shows
  // the black frame, M + 1 + s the line after s steps.
  uint32_t m = Run().RetraceOf("mode 13");
  for (int s = 0; s <= 80; s++) {
    ASSERT_EQ(Run().frameCrc.at(m + 1 + s), SweepCrc(s)) << "after sweep step " << s;
  }
  EXPECT_EQ(SweepCrc(0), CrcOf([](int, int) -> uint8_t { return 255; }));
  // The reveal has drawn its first white edges by the next retrace.
  EXPECT_NE(Run().frameCrc.at(m + 82), SweepCrc(80));
}

TEST_F(ShowEffectsE2E, RevealRaisesTheVolumeOncePerRetrace) {
  NeedMusic();
  uint32_t m = Run().RetraceOf("mode 13");
  std::vector<Event> volumes = Run().Starting("music SetMasterVolume ");
  ASSERT_GE(volumes.size(), 101u);
  // The silent start right after the 80 sweep retraces, then 100 reveal steps.
  EXPECT_EQ(volumes[0].retrace, m + 80);
  EXPECT_EQ(volumes[0].text, "music SetMasterVolume 0");
  EXPECT_EQ(Run().RetraceOf("music StartPlaying 1"), m + 80);
  std::vector<int> got;
  for (int i = 0; i <= 99; i++) {
    EXPECT_EQ(volumes[1 + i].retrace, m + 81 + i) << "reveal step " << i;
    got.push_back(std::stoi(volumes[1 + i].text.substr(22)));
  }
  std::vector<int> want;
  for (int i = 0; i <= 99; i++) want.push_back(kFadeVolumes[i]);
  EXPECT_EQ(got, want);
  EXPECT_EQ(std::vector<int>(got.begin(), got.begin() + 5), (std::vector<int>{0, 0, 1, 1, 2}));
  EXPECT_EQ(got[98], 63);
  EXPECT_EQ(got[99], 63);
}

TEST_F(ShowEffectsE2E, EscDuringTheBuildDoesNotEndTheShow) {
  std::vector<Event> escs = Run().Starting("key 27");
  ASSERT_EQ(escs.size(), 2u);
  uint32_t loadingEnd = LoadingEnd();
  // The first is read and thrown away while the table is built, long before
  // the key that ends the loading screen; the stars then run on for
  // hundreds of frames until the second.
  EXPECT_LT(escs[0].retrace, 500u);
  EXPECT_LT(escs[0].retrace, loadingEnd);
  EXPECT_GT(escs[1].retrace, loadingEnd + 300);
  // No closing frame before the second Esc.
  uint32_t m = Run().RetraceOf("mode 13");
  std::string line = RowsCrc(99, 100), lastButOne = RowsCrc(98, 101);
  for (uint32_t n = m + 82; n < escs[1].retrace + 100; n++) {
    ASSERT_NE(Run().frameCrc.at(n), line) << "retrace " << n;
    ASSERT_NE(Run().frameCrc.at(n), lastButOne) << "retrace " << n;
  }
  if (Run().MusicOn()) {
    // The volume stays at 63 from the reveal to the closing.
    std::vector<Event> volumes = Run().Starting("music SetMasterVolume ");
    ASSERT_EQ(volumes.size(), 201u);
    EXPECT_EQ(volumes[100].retrace, m + 180);
    EXPECT_EQ(volumes[101].retrace, escs[1].retrace);
  }
}

TEST_F(ShowEffectsE2E, StarfieldIsTheSeededModuleFrameByFrame) {
  // The star phase gives the palette back in one retrace, then shows one
  // frame per retrace. The same frames, worked out here with the same seed,
  // must appear in the program's log: frame f at retrace L + 2 + f, the
  // closing one frame after the Esc's frame.
  uint32_t l = LoadingEnd();
  uint32_t k = EscRead();
  std::string black = CrcOf([](int, int) -> uint8_t { return 255; });
  EXPECT_EQ(Run().frameCrc.at(l + 1), black);
  EXPECT_EQ(Run().frameCrc.at(l + 2), black);

  static TrigEntry table[kTrigEntries];
  StartShowMachine();
  TrigTable = table;
  for (int16_t i = 0; i < kTrigEntries; i++) BuildTrigEntry(i);
  MusicEnabled = false;
  rnd::SetFixedSeed(1);
  StartStars();
  int escFrame = static_cast<int>(k - l - 1);
  ASSERT_GT(escFrame, 361);
  int frames = 0;
  for (int f = 1; !StarsEnd; f++) {
    if (f == escFrame) keyboard::StoreKey(27, keyboard::scan::kEsc);
    StarFrame();
    frames = f;
    ASSERT_EQ(Run().frameCrc.at(l + 2 + f), CrcOf(FrameBytes(VgaFrame))) << "star frame " << f;
  }
  EXPECT_EQ(frames, escFrame + 100);
}

TEST_F(ShowEffectsE2E, ClosingStartsTheFrameAfterTheEscAndTakes100) {
  uint32_t k = EscRead();
  // Frame k + 1's closing step runs before its retrace wait: frame m of the
  // closing is shown after retrace K + m and logged at K + m + 1. The last
  // two have no stars: rows 98 and 101, then 99 and 100 alone.
  EXPECT_EQ(Run().frameCrc.at(k + 100), RowsCrc(98, 101));
  EXPECT_EQ(Run().frameCrc.at(k + 101), RowsCrc(99, 100));
  if (!Run().MusicOn()) return;
  std::vector<Event> volumes = Run().Starting("music SetMasterVolume ");
  ASSERT_EQ(volumes.size(), 201u);
  std::vector<int> got;
  for (int m = 0; m < 100; m++) {
    const Event& e = volumes[101 + m];
    EXPECT_EQ(e.retrace, k + m) << "closing step " << m + 1;
    got.push_back(std::stoi(e.text.substr(22)));
  }
  std::vector<int> want;
  for (int h = 99; h >= 0; h--) want.push_back(kFadeVolumes[h]);
  EXPECT_EQ(got, want);
  EXPECT_EQ(got.front(), 63);
  EXPECT_EQ(got.back(), 0);
}

TEST_F(ShowEffectsE2E, CollapseTakes159FramesAndTheFadeBlanksTheDot) {
  uint32_t k = EscRead();
  uint32_t first = k + 101;  // the first collapse wait shows the closing's last frame
  for (int s = 0; s <= 159; s++) {
    ASSERT_EQ(Run().frameCrc.at(first + s), CollapseCrc(s)) << "after collapse step " << s;
  }
  EXPECT_EQ(CollapseCrc(0), RowsCrc(99, 100));
  // The fade's 64 retraces show the dot; then the show leaves mode 13h.
  std::string dot = CrcOf([](int x, int y) -> uint8_t {
    return (y == 99 || y == 100) && (x == 159 || x == 160) ? 250 : 255;
  });
  EXPECT_EQ(CollapseCrc(159), dot);
  for (uint32_t n = first + 159; n < first + 159 + 64; n++) {
    ASSERT_EQ(Run().frameCrc.at(n), dot) << "retrace " << n;
    ASSERT_EQ(Run().mode.at(n), "13");
  }
  uint32_t fadeEnd = first + 159 + 63;
  EXPECT_EQ(Run().RetraceOf("free 64000"), fadeEnd);
  EXPECT_EQ(Run().RetraceOf("mode 03"), fadeEnd);
  if (Run().MusicOn()) {
    EXPECT_EQ(Run().RetraceOf("music StopPlaying"), fadeEnd);
  }
}

}  // namespace
