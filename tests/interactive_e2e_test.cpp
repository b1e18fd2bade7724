// The program as a person runs it: the dialog on a terminal (a pty), the show
// in a window on an X server of the test's own, keys typed into the terminal,
// the end screen left on the terminal and exit code 0. Runs in real time
// (about 45 seconds: the loading screen builds its table for 26 of them).
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "resources/picture.h"
#include "tests/support/child_process.h"
#include "tests/support/program_on_x.h"

namespace {

struct Picture {
  uint8_t frame[64000] = {};
  uint8_t rgb[768] = {};  // 8-bit components as the window shows them
};

Picture TitlePicture() {
  Picture p;
  std::string pcx = ReadFileText(std::string(QUOR_SOURCE_DIR) + "/data/QUORDEMO.PCX");
  const auto* bytes = reinterpret_cast<const uint8_t*>(pcx.data());
  DecodePicture(bytes + 128, static_cast<uint32_t>(pcx.size() - 128 - 769), p.frame);
  for (int i = 0; i < 768; i++) {
    uint8_t v = bytes[pcx.size() - 768 + i] >> 2;
    p.rgb[i] = static_cast<uint8_t>((v * 255 + 31) / 63);
  }
  return p;
}

class InteractiveRun : public ProgramOnX {
 protected:
  // The window's picture sampled at frame pixel (fx, fy).
  uint32_t Sample(Window w, int fx, int fy) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(x_, w, &a)) return 0xFFFFFFFF;
    int wx = fx * a.width / 320 + a.width / 640, wy = fy * a.height / 200 + a.height / 400;
    XImage* image = XGetImage(x_, w, wx, wy, 1, 1, AllPlanes, ZPixmap);
    if (!image) return 0xFFFFFFFF;
    uint32_t pixel = static_cast<uint32_t>(XGetPixel(image, 0, 0)) & 0xFFFFFF;
    XDestroyImage(image);
    return pixel;
  }
};

TEST_F(InteractiveRun, WholeShowInAWindowThenTheEndScreenOnTheTerminal) {
  ScratchDir dir;
  Start(dir.path.string());
  ASSERT_TRUE(WaitForText("(Y/N) : ", 10)) << out_;
  pty_.Type("n");
  ASSERT_TRUE(WaitForText("Make sure it is at least SoundBlaster compatible.", 5)) << out_;
  pty_.Type("x");

  // The window opens at 4:3 once the text has faded.
  ASSERT_NE(WaitForWindow(true, 10), 0u) << "no window titled " << kShowTitle;
  usleep(4000000);
  Window w = WaitForWindow(true, 1);
  XWindowAttributes a{};
  ASSERT_TRUE(XGetWindowAttributes(x_, w, &a));
  EXPECT_EQ(a.width * 3, a.height * 4) << a.width << "x" << a.height;

  // After the reveal the upper part of the window is the title picture
  // through its palette (the rotating colours aside).
  Picture title = TitlePicture();
  int checked = 0, equal = 0;
  for (int fy = 10; fy < 126; fy += 9) {
    for (int fx = 5; fx < 320; fx += 13) {
      uint8_t index = title.frame[fy * 320 + fx];
      if (index >= 238 && index <= 245) continue;
      const uint8_t* c = title.rgb + index * 3;
      uint32_t want = static_cast<uint32_t>(c[0]) << 16 | c[1] << 8 | c[2];
      checked++;
      if (Sample(w, fx, fy) == want) equal++;
    }
  }
  ASSERT_GT(checked, 100);
  EXPECT_EQ(equal, checked);

  // A key once the table is built starts the fade; the stars follow on
  // black. Keys typed earlier are thrown away, so keep offering one.
  double deadline = Seconds() + 60;
  bool stars = false;
  usleep(25000000);
  while (!stars && Seconds() < deadline) {
    pty_.Type(" ");
    for (int i = 0; i < 10 && !stars; i++) {
      usleep(200000);
      out_ += pty_.Drain(1);
      // The title picture has gone black (fade, then stars on black).
      int dark = 0, samples = 0;
      for (int fy = 20; fy < 120; fy += 20) {
        for (int fx = 20; fx < 320; fx += 30, samples++) dark += Sample(w, fx, fy) == 0;
      }
      stars = dark * 10 >= samples * 9;
    }
  }
  ASSERT_TRUE(stars) << "the loading screen did not end";
  usleep(1500000);
  pty_.Type("\x1b");

  // Esc closes the band; the window closes with the return to text mode.
  EXPECT_EQ(WaitForWindow(false, 15), 0u);
  EXPECT_EQ(WaitForExit(10), 0) << out_;
  // The end screen comes after the screen was cleared (where the cursor ends
  // up is pinned by the terminal host's own tests).
  size_t clear = out_.rfind("\x1b[2J");
  ASSERT_NE(clear, std::string::npos);
  EXPECT_NE(out_.find("TAKE ME TO YOUR DJ", clear), std::string::npos);
  EXPECT_NE(out_.find("Vantor party, 1996", clear), std::string::npos);
}

}  // namespace
