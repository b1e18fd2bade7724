// The program started without a terminal to type into, as from a desktop: the text mode shows in
// the window. The dialog is read back from the window's pixels and answered with keys typed
// into the window through the X server; the show follows in the same window; the end screen
// stays there, blinking, until a key, and is then left on standard output, a terminal here.
// The expected pictures are the renderer's own, of text pages the headless host writes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "host/render/text_render.h"
#include "platform/bios.h"
#include "tests/support/child_process.h"
#include "tests/support/program_on_x.h"

namespace {

using Page = std::array<uint8_t, 4000>;

// The text page a headless run with these keys leaves at its end.
Page HeadlessPage(const std::string& keys) {
  ScratchDir dir;
  ProgramRun run = RunProgram(
      PackedProgram(), {"--headless", "--seed", "1", "--keys", keys, "--dump-text", dir / "t"},
      dir.path.string());
  std::string bytes = ReadFileText(dir / "t");
  Page page{};
  EXPECT_EQ(bytes.size(), page.size()) << run.err;
  std::copy_n(bytes.begin(), std::min(bytes.size(), page.size()), page.begin());
  return page;
}

// The renderer's picture of a page under the text mode's colours, as 0xRRGGBB.
std::vector<uint32_t> Render(const Page& page, uint32_t retrace, render::TextCursor cursor) {
  uint8_t dac[768];
  bios::DefaultPalette(bios::kTextMode, dac);
  std::vector<uint8_t> rgba(render::kTextPictureBytes);
  render::RenderText({page.data(), dac, retrace, cursor}, rgba.data());
  std::vector<uint32_t> rgb(render::kTextWidth * render::kTextHeight);
  for (size_t i = 0; i < rgb.size(); i++)
    rgb[i] = static_cast<uint32_t>(rgba[i * 4]) << 16 | rgba[i * 4 + 1] << 8 | rgba[i * 4 + 2];
  return rgb;
}

// The 720x400 picture as the window shows it: for each pixel of the picture, the window pixel
// nearest its centre in the largest 4:3 rectangle. Where each picture pixel is at least two
// window pixels wide and high, that pixel lies inside it, whether the scaling takes the nearest
// pixel or blends at the edges.
bool ReadPicture(Display* x, Window w, std::vector<uint32_t>& picture) {
  std::vector<uint32_t> window;
  int width = 0, height = 0;
  if (!ReadWindowPixels(x, w, window, width, height)) return false;
  int pw = width, ph = height;
  if (width * 3 > height * 4) {
    pw = height * 4 / 3;
  } else {
    ph = width * 3 / 4;
  }
  if (pw < 2 * render::kTextWidth || ph < 2 * render::kTextHeight) return false;
  const int left = (width - pw) / 2, top = (height - ph) / 2;
  picture.resize(render::kTextWidth * render::kTextHeight);
  for (int y = 0; y < render::kTextHeight; y++) {
    int wy =
        top + static_cast<int>((2 * y + 1) * static_cast<int64_t>(ph) / (2 * render::kTextHeight));
    for (int x0 = 0; x0 < render::kTextWidth; x0++) {
      int wx = left +
               static_cast<int>((2 * x0 + 1) * static_cast<int64_t>(pw) / (2 * render::kTextWidth));
      picture[y * render::kTextWidth + x0] = window[static_cast<size_t>(wy) * width + wx];
    }
  }
  return true;
}

// Rows first..last of the page (16 picture lines each) alike in both pictures.
bool RowsEqual(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int first,
               int last) {
  const size_t from = static_cast<size_t>(first) * 16 * render::kTextWidth;
  const size_t to = static_cast<size_t>(last + 1) * 16 * render::kTextWidth;
  return a.size() >= to && b.size() >= to &&
         std::equal(a.begin() + from, a.begin() + to, b.begin() + from);
}

class WindowTextRun : public ProgramOnX {
 protected:
  void SetUp() override {
    // Room for a window of 2560x1920, where each picture pixel is over two window pixels.
    SetUpOn("2560x1920x24");
    if (IsSkipped()) return;
    int event, error, major, minor;
    if (!XTestQueryExtension(x_, &event, &error, &major, &minor)) GTEST_SKIP() << "no XTest";
  }

  // Reads the picture until `match` holds for it or `seconds` pass. The window is looked for
  // each time: SDL may open it a second time to draw without GL.
  template <typename Match>
  bool WaitForPicture(double seconds, Match match) {
    double end = Seconds() + seconds;
    do {
      out_ += pty_.Drain(10);
      window_ = FindShowWindow(x_, DefaultRootWindow(x_));
      bool ok = window_ != 0 && ReadPicture(x_, window_, picture_);
      if (ok && match(picture_)) return true;
    } while (Seconds() < end);
    return false;
  }

  std::vector<uint32_t> picture_;
  Window window_ = 0;  // the window the last picture came from
};

// About 45 seconds, as the loading screen builds its table for 26 of them.
TEST_F(WindowTextRun, DialogShowAndEndScreenAllInTheWindow) {
  const Page afterNo = HeadlessPage("n");
  const Page endScreen = HeadlessPage("y,y,2,$,2,2,0,enter,7,5,x,@2600:space,@4000:esc");
  ScratchDir dir;
  Start(dir.path.string(), {"--scale", "8"}, Input::kNothing);
  ASSERT_NE(WaitForWindow(true, 10), 0u) << "no window at start; the program said: " << out_;

  // The dialog's first line, as the renderer draws it (no cursor, nothing blinks there).
  const std::vector<uint32_t> dialog = Render(afterNo, 0, {});
  ASSERT_TRUE(WaitForPicture(10, [&](const auto& p) { return RowsEqual(p, dialog, 0, 0); }))
      << "the window does not show the dialog's first line";

  // "N" typed into the window: the dialog's answer and what follows, rows 0..8 of the page;
  // the cursor waits on row 9 for the next key.
  const Window dialogWindow = window_;
  XRaiseWindow(x_, window_);
  XSetInputFocus(x_, window_, RevertToParent, CurrentTime);
  ASSERT_TRUE(TypeKey(x_, XK_n));
  EXPECT_TRUE(WaitForPicture(10, [&](const auto& p) { return RowsEqual(p, dialog, 0, 8); }))
      << "the dialog did not take the N from the window";

  // Any key: the text fades, the show takes the same window.
  ASSERT_TRUE(TypeKey(x_, XK_x));
  ASSERT_TRUE(WaitForPicture(15, [&](const auto& p) {
    int lit = 0;
    for (int y = 20; y < 200; y += 20)
      for (int x0 = 20; x0 < 720; x0 += 40) lit += p[y * 720 + x0] != 0;
    return lit > 20;  // the title picture
  })) << "the show did not appear in the window";
  EXPECT_EQ(window_, dialogWindow) << "the show opened a window of its own";

  // A key once the table is built ends the loading screen; Esc ends the stars.
  usleep(24000000);
  bool stars = false;
  for (double end = Seconds() + 40; !stars && Seconds() < end;) {
    TypeKey(x_, XK_space);
    stars = WaitForPicture(2, [&](const auto& p) {
      int dark = 0, samples = 0;
      for (int y = 40; y < 240; y += 40)
        for (int x0 = 40; x0 < 720; x0 += 60, samples++) dark += p[y * 720 + x0] == 0;
      return dark * 10 >= samples * 9;
    });
  }
  ASSERT_TRUE(stars) << "the loading screen did not end";
  usleep(1500000);
  ASSERT_TRUE(TypeKey(x_, XK_Escape));

  // The end screen: the text page through the renderer, in one of its four moments (the 21
  // blinking cells of row 12 shown or not, the cursor on row 23 on or off).
  const render::TextCursor cursor{0, 23, true};
  const std::vector<uint32_t> moments[4] = {
      Render(endScreen, 0, cursor), Render(endScreen, 8, cursor), Render(endScreen, 16, cursor),
      Render(endScreen, 24, cursor)};
  auto moment = [&](const std::vector<uint32_t>& p) {
    for (int i = 0; i < 4; i++)
      if (p == moments[i]) return i;
    return -1;
  };
  ASSERT_TRUE(WaitForPicture(20, [&](const auto& p) { return moment(p) >= 0; }))
      << "the window does not show the end screen's cells";
  // Blinking cells are those that differ between the moments, and they are on row 12.
  ASSERT_NE(moments[0], moments[2]);
  for (size_t i = 0; i < moments[0].size(); i++) {
    if (moments[0][i] != moments[2][i]) {
      ASSERT_EQ(i / 720 / 16, 12u) << "pixel " << i;
    }
  }

  // The window keeps the end screen and the blinking goes on (for at least a second and a
  // half, longer on a slow machine until both halves were read). A read may catch the window
  // between two parts of one picture; most show one of the moments.
  bool seen[2] = {false, false};
  int reads = 0, others = 0;
  for (double start = Seconds();
       Seconds() < start + 1.5 || (!(seen[0] && seen[1]) && Seconds() < start + 8);) {
    ASSERT_TRUE(ReadPicture(x_, window_, picture_));
    int m = moment(picture_);
    reads++;
    if (m < 0) {
      others++;
    } else {
      seen[m / 2] = true;
    }
  }
  EXPECT_TRUE(seen[0] && seen[1]) << "the blinking cells did not toggle in " << reads << " reads";
  EXPECT_LE(others * 4, reads) << "the end screen changed into something else";
  ASSERT_EQ(WaitForExit(0.1), -1) << "the program did not wait for a key";

  // A key ends it; the end screen is left on the terminal of its standard output.
  ASSERT_TRUE(TypeKey(x_, XK_space));
  EXPECT_EQ(WaitForExit(5), 0) << "a key in the window did not end the program";
  size_t clear = out_.rfind("\x1b[2J");
  ASSERT_NE(clear, std::string::npos) << out_;
  EXPECT_NE(out_.find("TAKE ME TO YOUR DJ", clear), std::string::npos);
  EXPECT_NE(out_.find("Vantor party, 1996", clear), std::string::npos);
  // The dialog itself never went to the terminal.
  EXPECT_EQ(out_.find("(Y/N)"), std::string::npos);
}

// With a terminal the program behaves as it always has: the dialog there, no window yet.
TEST_F(WindowTextRun, WithATerminalTheDialogStaysOnIt) {
  ScratchDir dir;
  Start(dir.path.string(), {}, Input::kTerminal);
  ASSERT_TRUE(WaitForText("(Y/N) : ", 10)) << out_;
  usleep(300000);
  EXPECT_EQ(FindShowWindow(x_, DefaultRootWindow(x_)), 0u) << "a window before the show";
  pty_.Type("\x03");  // Ctrl-C: the dialog ends with the break
  EXPECT_NE(WaitForExit(5), -1);
}

// --window-text from a terminal: the window shows the dialog, the terminal does not, and
// closing the window ends the program at once.
TEST_F(WindowTextRun, WindowTextOptionTakesTheDialogIntoTheWindow) {
  const Page afterNo = HeadlessPage("n");
  ScratchDir dir;
  Start(dir.path.string(), {"--window-text", "--scale", "8"}, Input::kTerminal);
  ASSERT_NE(WaitForWindow(true, 10), 0u) << out_;
  const std::vector<uint32_t> dialog = Render(afterNo, 0, {});
  ASSERT_TRUE(WaitForPicture(10, [&](const auto& p) { return RowsEqual(p, dialog, 0, 0); }));
  EXPECT_EQ(out_.find("(Y/N)"), std::string::npos) << "the dialog went to the terminal too";

  AskToClose(x_, window_);
  EXPECT_NE(WaitForExit(5), -1) << "closing the window did not end the program";
}

}  // namespace
