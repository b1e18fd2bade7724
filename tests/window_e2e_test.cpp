// The real window under an X server of the test's own (Xvfb), or the
// session's display: its pictures through each output, its keys, full screen
// and the captures.
#include <SDL.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <png.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "host/record/png_writer.h"
#include "host/render/frame_rgb.h"
#include "host/window/window.h"
#include "host/window/window_keys.h"
#include "pixel_sizes.h"
#include "tests/support/machine.h"
#include "tests/support/png_reader.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/xserver.h"

namespace {

// A frame whose neighbouring pixels all differ, and colour registers that
// are all distinct and none black, so that a misplaced pixel or a bar inside
// the picture shows.
struct TestPicture {
  uint8_t frame[64000];
  uint8_t dac[768];
  uint8_t text[4000] = {};

  TestPicture() {
    for (int y = 0; y < 200; y++) {
      for (int x = 0; x < 320; x++) frame[y * 320 + x] = static_cast<uint8_t>(x + y * 7);
    }
    for (int i = 0; i < 256; i++) {
      dac[i * 3] = static_cast<uint8_t>(63 - i % 64);
      dac[i * 3 + 1] = static_cast<uint8_t>(i / 4);
      dac[i * 3 + 2] = static_cast<uint8_t>(i * 7 % 64);
    }
  }

  pc::Snapshot Snapshot() const { return {bios::kGraphicsMode, frame, text, dac, 1, 0}; }

  uint32_t Argb(int x, int y) const {
    const uint8_t* c = dac + frame[y * 320 + x] * 3;
    return 0xFF000000u | render::Dac8(c[0]) << 16 | render::Dac8(c[1]) << 8 | render::Dac8(c[2]);
  }
};

class WindowTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { haveDisplay_ = XServer::Start(); }
  static void TearDownTestSuite() { XServer::Stop(); }

  void SetUp() override {
    if (!haveDisplay_) GTEST_SKIP() << "no X display and no Xvfb";
    ResetPc();
    window_ = host::CreateWindow(options_);
    if (!window_) GTEST_SKIP() << "the display cannot be opened: " << SDL_GetError();
  }

  void TearDown() override { window_.reset(); }

  SDL_Window* Sdl() const { return SDL_GetWindowFromID(window_->WindowIdForTest()); }

  // Reads the window back once it has the size asked for.
  bool ReadAtSize(int w, int h, std::vector<uint32_t>& pixels) {
    int gotW = 0, gotH = 0;
    for (int i = 0; i < 200; i++) {
      window_->Pump();
      if (window_->ReadPixelsForTest(pixels, gotW, gotH) && gotW == w && gotH == h) return true;
      SDL_Delay(10);
    }
    ADD_FAILURE() << "window is " << gotW << "x" << gotH << ", want " << w << "x" << h;
    return false;
  }

  // The X server answers a window's configuration asynchronously; let its
  // events arrive (a busy machine is slow to send them).
  bool WaitForSize(int w, int h) {
    int gotW = 0, gotH = 0;
    for (int i = 0; i < 100; i++) {
      window_->WaitEvents(20000);
      SDL_GetWindowSize(Sdl(), &gotW, &gotH);
      if (gotW == w && gotH == h) return true;
    }
    ADD_FAILURE() << "window is " << gotW << "x" << gotH << ", want " << w << "x" << h;
    return false;
  }

  void Send(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
  void SendKey(SDL_Keycode sym, SDL_Scancode code, uint16_t mod = 0) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.windowID = window_->WindowIdForTest();
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = sym;
    e.key.keysym.scancode = code;
    e.key.keysym.mod = mod;
    Send(e);
  }
  void SendText(const char* text) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    e.text.windowID = window_->WindowIdForTest();
    std::snprintf(e.text.text, sizeof e.text.text, "%s", text);
    Send(e);
  }

  static inline bool haveDisplay_ = false;
  host::HostOptions options_;
  std::unique_ptr<host::Window> window_;
};

// The picture tests run on each way to the screen: the one the window picks
// (the window surface under Xvfb, whose GL is rasterised on the CPU) and the
// renderers asked for by name.
class WindowOutputTest : public WindowTest, public ::testing::WithParamInterface<const char*> {
 protected:
  void SetUp() override {
    if (*GetParam()) SDL_SetHint(SDL_HINT_RENDER_DRIVER, GetParam());
    WindowTest::SetUp();
  }
  void TearDown() override {
    WindowTest::TearDown();
    SDL_ResetHint(SDL_HINT_RENDER_DRIVER);
  }
};

INSTANTIATE_TEST_SUITE_P(WindowOutputs, WindowOutputTest,
                         ::testing::Values("", "opengl", "software"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return std::string(*info.param ? info.param : "picked");
                         });

TEST_F(WindowTest, OpensTitledOnModeSetAndClosesOnTextMode) {
  EXPECT_EQ(window_->WindowIdForTest(), 0u) << "no window before mode 13h";
  window_->SetVisible(true);
  uint32_t id = window_->WindowIdForTest();
  ASSERT_NE(id, 0u);
  SDL_Window* w = SDL_GetWindowFromID(id);
  ASSERT_NE(w, nullptr);
  EXPECT_STREQ(SDL_GetWindowTitle(w), "Quorlax Promo - Vantor `96");
  SDL_Rect usable;
  ASSERT_EQ(SDL_GetDisplayUsableBounds(0, &usable), 0);
  int wantW, wantH, gotW, gotH;
  host::DefaultWindowSize(usable.w, usable.h, wantW, wantH);
  SDL_GetWindowSize(w, &gotW, &gotH);
  EXPECT_EQ(gotW, wantW);
  EXPECT_EQ(gotH, wantH);
  EXPECT_TRUE(SDL_GetWindowFlags(w) & SDL_WINDOW_RESIZABLE);
  EXPECT_FALSE(SDL_GetWindowFlags(w) & SDL_WINDOW_FULLSCREEN);

  window_->SetVisible(false);
  EXPECT_EQ(window_->WindowIdForTest(), 0u);
  EXPECT_EQ(SDL_GetWindowFromID(id), nullptr);
  // Mode 13h again: a new window.
  window_->SetVisible(true);
  EXPECT_NE(window_->WindowIdForTest(), 0u);
}

// The text page's 720x400 picture fills the same 4:3 rectangle as the frame; a frame after it
// is drawn whole again.
TEST_P(WindowOutputTest, ShowsAnRgbaPictureAt4To3ThenTheFrameAgain) {
  window_->SetVisible(true);
  SDL_SetWindowSize(Sdl(), 1000, 600);
  // Columns of 9 pixels alternately red and blue, rows of 16 alternately full and half green.
  std::vector<uint8_t> rgba(720 * 400 * 4);
  auto colour = [](int x, int y) {
    return std::array<uint8_t, 3>{uint8_t(x / 9 % 2 ? 0 : 255), uint8_t(y / 16 % 2 ? 128 : 255),
                                  uint8_t(x / 9 % 2 ? 255 : 0)};
  };
  for (int y = 0; y < 400; y++)
    for (int x = 0; x < 720; x++) {
      auto c = colour(x, y);
      uint8_t* p = rgba.data() + (y * 720 + x) * 4;
      p[0] = c[0], p[1] = c[1], p[2] = c[2], p[3] = 255;
    }
  window_->PresentRgba(rgba.data(), 720, 400);
  std::vector<uint32_t> px;
  ASSERT_TRUE(ReadAtSize(1000, 600, px));
  // The picture is 800x600 at x 100..899; bars at the sides.
  EXPECT_EQ(px[300 * 1000 + 50] & 0xFFFFFF, 0u);
  EXPECT_EQ(px[300 * 1000 + 950] & 0xFFFFFF, 0u);
  int wrong = 0, checked = 0;
  for (int y = 4; y < 400; y += 16)
    for (int x = 4; x < 720; x += 9, checked++) {
      int wx = 100 + (2 * x + 1) * 800 / 1440, wy = (2 * y + 1) * 600 / 800;
      auto c = colour(x, y);
      uint32_t want = 0xFF000000u | c[0] << 16 | c[1] << 8 | c[2];
      wrong += px[wy * 1000 + wx] != want;
    }
  EXPECT_EQ(wrong, 0) << "of " << checked;

  TestPicture pic;
  window_->Present(pic.Snapshot());
  ASSERT_TRUE(ReadAtSize(1000, 600, px));
  EXPECT_EQ(px[300 * 1000 + 500], pic.Argb(160, 100));
  EXPECT_EQ(px[1 * 1000 + 101], pic.Argb(0, 0));
}

TEST_P(WindowOutputTest, ShowsTheFrameThroughTheDacLetterBoxedAt4To3) {
  window_.reset();
  options_.scaler = render::Scaler::kNearest;
  window_ = host::CreateWindow(options_);
  TestPicture pic;
  window_->SetVisible(true);
  SDL_SetWindowSize(Sdl(), 1000, 600);
  window_->Present(pic.Snapshot());
  std::vector<uint32_t> px;
  ASSERT_TRUE(ReadAtSize(1000, 600, px));
  // The picture is 800x600 at x 100..899: each frame pixel is 2.5 screen
  // pixels wide and 3 tall. Every screen pixel shows the frame pixel under its
  // centre (either one where the centre falls on their border).
  int wrong = 0;
  for (int sy = 0; sy < 600; sy++) {
    for (int sx = 100; sx < 900; sx++) {
      int n = (2 * (sx - 100) + 1) * 320, y = (2 * sy + 1) * 200 / 1200;
      int x = n / 1600, other = n % 1600 == 0 ? x - 1 : x;
      uint32_t got = px[sy * 1000 + sx];
      if (got != pic.Argb(x, y) && got != pic.Argb(other, y) && wrong++ < 5) {
        ADD_FAILURE() << "screen pixel " << sx << "," << sy << ": " << std::hex << got
                      << " want frame pixel " << std::dec << x << "," << y << " " << std::hex
                      << pic.Argb(x, y);
      }
    }
  }
  EXPECT_EQ(wrong, 0);
  // Black bars left and right, the picture right up to them.
  for (int y = 0; y < 600; y += 7) {
    EXPECT_EQ(px[y * 1000 + 0], 0xFF000000u);
    EXPECT_EQ(px[y * 1000 + 99], 0xFF000000u) << y;
    EXPECT_EQ(px[y * 1000 + 900], 0xFF000000u) << y;
    EXPECT_EQ(px[y * 1000 + 999], 0xFF000000u);
    EXPECT_EQ(px[y * 1000 + 100], pic.Argb(0, y / 3)) << y;
    EXPECT_EQ(px[y * 1000 + 899], pic.Argb(319, y / 3)) << y;
  }
  // A wide window: bars above and below.
  SDL_SetWindowSize(Sdl(), 640, 600);
  ASSERT_TRUE(ReadAtSize(640, 600, px));
  EXPECT_EQ(px[59 * 640 + 320], 0xFF000000u);
  EXPECT_EQ(px[60 * 640 + 0], pic.Argb(0, 0));
  EXPECT_EQ(px[539 * 640 + 639], pic.Argb(319, 199));
  EXPECT_EQ(px[540 * 640 + 320], 0xFF000000u);
}

TEST_P(WindowOutputTest, SixBitComponentsBecomeEightBitRounded) {
  TestPicture pic;
  // Components 0, 1, 31, 32, 62, 63 give 0, 4, 125, 130, 251, 255.
  const uint8_t c6[] = {0, 1, 31, 32, 62, 63};
  const uint8_t c8[] = {0, 4, 125, 130, 251, 255};
  for (int i = 0; i < 6; i++) {
    pic.dac[i * 3] = c6[i];
    pic.dac[i * 3 + 1] = c6[5 - i];
    pic.dac[i * 3 + 2] = c6[i];
  }
  for (int i = 0; i < 64000; i++) pic.frame[i] = static_cast<uint8_t>(i % 320 / 54);
  window_->SetVisible(true);
  SDL_SetWindowSize(Sdl(), 1280, 960);
  window_->Present(pic.Snapshot());
  std::vector<uint32_t> px;
  ASSERT_TRUE(ReadAtSize(1280, 960, px));
  for (int i = 0; i < 6; i++) {
    uint32_t want = 0xFF000000u | c8[i] << 16 | c8[5 - i] << 8 | c8[i];
    EXPECT_EQ(px[480 * 1280 + (i * 54 + 27) * 4], want) << "register " << i;
  }
}

TEST_P(WindowOutputTest, ShowsEachChangeOfFrameOrRegisters) {
  TestPicture pic;
  window_->SetVisible(true);
  SDL_SetWindowSize(Sdl(), 1280, 960);
  window_->Present(pic.Snapshot());
  std::vector<uint32_t> px;
  ASSERT_TRUE(ReadAtSize(1280, 960, px));
  ASSERT_EQ(px[0], pic.Argb(0, 0));
  // A fade step: only the registers change.
  for (int i = 0; i < 768; i++) pic.dac[i] = pic.dac[i] > 0 ? pic.dac[i] - 1 : 0;
  window_->Present(pic.Snapshot());
  ASSERT_TRUE(ReadAtSize(1280, 960, px));
  EXPECT_EQ(px[0], pic.Argb(0, 0));
  EXPECT_EQ(px[959 * 1280 + 1279], pic.Argb(319, 199));
  // One pixel drawn, the rest unchanged.
  pic.frame[199 * 320 + 319] = 0;
  window_->Present(pic.Snapshot());
  ASSERT_TRUE(ReadAtSize(1280, 960, px));
  EXPECT_EQ(px[959 * 1280 + 1279], pic.Argb(319, 199));
  // A text-mode snapshot is not the window's.
  pc::Snapshot text = pic.Snapshot();
  text.mode = bios::kTextMode;
  pic.frame[0] = 1;
  window_->Present(text);
  ASSERT_TRUE(ReadAtSize(1280, 960, px));
  pic.frame[0] = 0;
  EXPECT_EQ(px[0], pic.Argb(0, 0));
}

// Each scaler on each way to the screen, at three window sizes (--size):
// black and white stripes of frame rows, then of columns, read back from the
// X server, and the size of every frame pixel measured across the middle.
TEST_P(WindowOutputTest, EachScalerGivesItsPixelSizes) {
  struct Size {
    int w, h;
  };
  for (render::Scaler scaler :
       {render::Scaler::kSharp, render::Scaler::kInteger, render::Scaler::kNearest}) {
    for (Size size : {Size{640, 480}, Size{1000, 750}, Size{1280, 960}}) {
      SCOPED_TRACE(std::string(render::ScalerName(scaler)) + " " + std::to_string(size.w) + "x" +
                   std::to_string(size.h));
      window_.reset();
      options_.scaler = scaler;
      options_.width = size.w;
      options_.height = size.h;
      window_ = host::CreateWindow(options_);
      ASSERT_NE(window_, nullptr);
      window_->SetVisible(true);
      for (bool rows : {true, false}) {
        TestPicture pic;
        for (int i = 0; i < 64000; i++)
          pic.frame[i] = static_cast<uint8_t>((rows ? i / 320 : i) % 2);
        for (int c = 0; c < 3; c++) pic.dac[c] = 0, pic.dac[3 + c] = 63;
        window_->Present(pic.Snapshot());
        std::vector<uint32_t> px;
        ASSERT_TRUE(ReadAtSize(size.w, size.h, px));
        render::ScaleMap m = render::MapPicture(scaler, 320, 200, size.w, size.h);
        std::vector<int> line;
        int n = rows ? m.rect.h : m.rect.w;
        for (int i = 0; i < n; i++) {
          int x = rows ? m.rect.x + m.rect.w / 2 : m.rect.x + i;
          int y = rows ? m.rect.y + i : m.rect.y + m.rect.h / 2;
          line.push_back(static_cast<int>(px[static_cast<size_t>(y) * size.w + x] & 0xFF));
        }
        PixelSizes got = MeasurePixelSizes(line);
        double exact = static_cast<double>(n) / (rows ? 200 : 320);
        ASSERT_EQ(static_cast<int>(got.runs.size()), rows ? 200 : 320)
            << (rows ? "rows" : "columns");
        auto [shortest, longest] = std::minmax_element(got.runs.begin() + 1, got.runs.end() - 1);
        int mostBlended = *std::max_element(got.blendsBetween.begin(), got.blendsBetween.end());
        switch (scaler) {
          case render::Scaler::kSharp:
            // Within one of each other, one mixed pixel at most at an edge,
            // and every white frame pixel as big as every other.
            EXPECT_LE(*longest - *shortest, 1);
            EXPECT_LE(mostBlended, 1);
            for (size_t i = 1; i + 1 < got.cover.size(); i++) {
              EXPECT_NEAR(got.cover[i], exact, 0.15) << "frame pixel " << i;
            }
            break;
          case render::Scaler::kInteger:
            EXPECT_EQ(*shortest, std::min(size.w / 320, size.h / 200));
            EXPECT_EQ(*longest, *shortest);
            EXPECT_EQ(mostBlended, 0);
            break;
          case render::Scaler::kNearest:
            EXPECT_EQ(*shortest, static_cast<int>(exact));
            EXPECT_LE(*longest, static_cast<int>(exact) + 1);
            EXPECT_EQ(mostBlended, 0);
            break;
        }
      }
    }
  }
}

TEST_F(WindowTest, KeysEnterTheBiosBuffer) {
  window_->SetVisible(true);
  SendKey(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE);
  SendKey(SDLK_a, SDL_SCANCODE_A);
  SendText("a");
  SendKey(SDLK_UP, SDL_SCANCODE_UP);
  SendKey(SDLK_F11, SDL_SCANCODE_F11);  // the host's, not the show's
  SendKey(SDLK_RETURN, SDL_SCANCODE_RETURN);
  window_->Pump();
  ASSERT_EQ(keyboard::Waiting(), 4);
  EXPECT_EQ(keyboard::ReadKey(), 27);
  EXPECT_EQ(keyboard::ReadKey(), 'a');
  EXPECT_EQ(keyboard::ReadKey(), 0);
  EXPECT_EQ(keyboard::ReadKey(), 0x48);
  EXPECT_EQ(keyboard::ReadKey(), 13);
  EXPECT_EQ(keyboard::Waiting(), 0);
  EXPECT_EQ(window_->Keystrokes(), 4u) << "F11 is no keystroke";
}

TEST_F(WindowTest, HeldKeyRepeatsAndFillsTheBufferAsTheBiosDoes) {
  window_->SetVisible(true);
  for (int i = 0; i < 20; i++) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_RIGHT;
    e.key.keysym.scancode = SDL_SCANCODE_RIGHT;
    e.key.repeat = i > 0;
    Send(e);
  }
  window_->Pump();
  EXPECT_EQ(keyboard::Waiting(), keyboard::kBufferKeys);
}

TEST_F(WindowTest, CtrlCIsABreak) {
  window_->SetVisible(true);
  SendText("x");
  SendKey(SDLK_c, SDL_SCANCODE_C, KMOD_LCTRL);
  window_->Pump();
  EXPECT_TRUE(keyboard::BreakPending());
  // The BIOS empties the buffer and leaves one empty keystroke.
  EXPECT_EQ(keyboard::Waiting(), 1) << "a break empties the buffer";
  EXPECT_EQ(window_->Keystrokes(), 2u) << "a break counts as a keystroke";
}

TEST_F(WindowTest, ClosingTheWindowEndsTheProgram) {
  window_->SetVisible(true);
  EXPECT_FALSE(dos::TerminationRequested());
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_CLOSE;
  e.window.windowID = window_->WindowIdForTest();
  Send(e);
  window_->Pump();
  EXPECT_TRUE(dos::TerminationRequested());
  EXPECT_EQ(ExitCodeOf([] { dos::CheckTermination(); }), 255);
}

TEST_F(WindowTest, WaitEventsHandlesTheKeyThatEndsTheWait) {
  window_->SetVisible(true);
  SendKey(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE);
  window_->WaitEvents(2000000);
  EXPECT_EQ(keyboard::Waiting(), 1);
}

// Without a window manager (Xvfb) nobody answers a full-screen request: the
// window covers the screen itself, and goes back to where it was.
// The settings file keeps the size out of full screen.
TEST_F(WindowTest, F11AndAltEnterToggleFullScreenWithoutCursor) {
  int w, h;
  bool full;
  EXPECT_FALSE(window_->Placement(w, h, full)) << "never opened";
  window_->SetVisible(true);
  SDL_SetWindowSize(Sdl(), 800, 600);
  ASSERT_TRUE(WaitForSize(800, 600));
  int w0, h0;
  SDL_GetWindowSize(Sdl(), &w0, &h0);
  SendKey(SDLK_F11, SDL_SCANCODE_F11);
  window_->Pump();
  EXPECT_TRUE(WaitForSize(1920, 1080));
  ASSERT_TRUE(window_->Placement(w, h, full));
  EXPECT_EQ(w, 800);
  EXPECT_EQ(h, 600);
  EXPECT_TRUE(full);
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
  std::vector<uint32_t> px;
  TestPicture pic;
  window_->Present(pic.Snapshot());
  ASSERT_TRUE(ReadAtSize(1920, 1080, px));
  // The picture fills the height: 1440x1080 from x 240.
  EXPECT_EQ(px[0 * 1920 + 240], pic.Argb(0, 0));
  EXPECT_EQ(px[1079 * 1920 + 1679], pic.Argb(319, 199));
  EXPECT_EQ(px[540 * 1920 + 239], 0xFF000000u);
  SendKey(SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LALT);
  window_->Pump();
  EXPECT_TRUE(WaitForSize(w0, h0));
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
  EXPECT_EQ(keyboard::Waiting(), 0);
  // Closed (text mode), it still says where it was.
  window_->SetVisible(false);
  ASSERT_TRUE(window_->Placement(w, h, full));
  EXPECT_EQ(w, 800);
  EXPECT_FALSE(full);
}

TEST_F(WindowTest, FullScreenOptionOpensFullScreen) {
  window_.reset();
  options_.fullscreen = true;
  window_ = host::CreateWindow(options_);
  ASSERT_NE(window_, nullptr);
  window_->SetVisible(true);
  EXPECT_TRUE(WaitForSize(1920, 1080));
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
}

// A PNG's header: its colour type, palette and pHYs.
struct PngHeader {
  int colourType = -1, paletteSize = 0;
  std::vector<uint8_t> palette;  // r, g, b
  png_uint_32 physX = 0, physY = 0;
};
PngHeader ReadPngHeader(const std::string& path) {
  PngHeader h;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return h;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, f);
    png_read_info(png, info);
    h.colourType = png_get_color_type(png, info);
    png_colorp colours = nullptr;
    if (png_get_PLTE(png, info, &colours, &h.paletteSize)) {
      for (int i = 0; i < h.paletteSize; i++) {
        h.palette.insert(h.palette.end(), {colours[i].red, colours[i].green, colours[i].blue});
      }
    }
    int unit = 0;
    png_get_pHYs(png, info, &h.physX, &h.physY, &unit);
  }
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(f);
  return h;
}

TEST_F(WindowTest, ScreenshotsAreTheShownPictureAndTheFrameIntoThePicturesDirectory) {
  namespace fs = std::filesystem;
  ScratchDir scratch;
  fs::path home = scratch.path;
  fs::create_directories(home / "config");
  std::ofstream(home / "config/user-dirs.dirs")
      << "# written by xdg-user-dirs-update\nXDG_PICTURES_DIR=\"$HOME/Shots\"\n";
  std::string oldHome = std::getenv("HOME") ? std::getenv("HOME") : "";
  setenv("HOME", home.c_str(), 1);
  setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
  fs::path dir = home / "Shots/quordemo";
  // A number taken by either file is skipped: nothing is overwritten.
  fs::create_directories(dir);
  std::ofstream(dir / "quordemo-0002.raw.png") << "mine";

  TestPicture pic;
  window_->SetVisible(true);
  window_->Present(pic.Snapshot());
  SendKey(SDLK_F12, SDL_SCANCODE_F12);
  window_->Pump();
  pic.frame[0] = 200;
  window_->Present(pic.Snapshot());
  SendKey(SDLK_F5, SDL_SCANCODE_F5, KMOD_LCTRL);
  window_->Pump();
  std::string title = SDL_GetWindowTitle(SDL_GetWindowFromID(window_->WindowIdForTest()));
  setenv("HOME", oldHome.c_str(), 1);
  unsetenv("XDG_CONFIG_HOME");

  // The title names the last file for a while.
  EXPECT_NE(title.find("quordemo-0003.png"), std::string::npos) << title;
  std::ifstream mine(dir / "quordemo-0002.raw.png");
  std::string kept;
  std::getline(mine, kept);
  EXPECT_EQ(kept, "mine");
  EXPECT_FALSE(fs::exists(dir / "quordemo-0002.png"));
  // As shown: 4:3 at the window's size.
  std::vector<uint8_t> rgb;
  int w = 0, h = 0;
  ASSERT_TRUE(ReadPng((dir / "quordemo-0001.png").string(), rgb, w, h));
  EXPECT_EQ(w * 3, h * 4);
  EXPECT_GE(w, 640);
  // Its middle is the frame's middle pixel, well inside one frame pixel.
  size_t middle = (static_cast<size_t>(h / 2 + h / 480) * w + w / 2 + w / 640) * 3;
  EXPECT_EQ(0xFF000000u | rgb[middle] << 16 | rgb[middle + 1] << 8 | rgb[middle + 2],
            pic.Argb(160, 100));
  // The frame itself: indexed, the DAC's 256 colours in eight bits, pixels
  // five wide to six tall.
  PngHeader raw = ReadPngHeader((dir / "quordemo-0001.raw.png").string());
  EXPECT_EQ(raw.colourType, PNG_COLOR_TYPE_PALETTE);
  ASSERT_EQ(raw.paletteSize, 256);
  for (int i : {0, 1, 200, 255}) {
    EXPECT_EQ(raw.palette[i * 3 + 1], render::Dac8(pic.dac[i * 3 + 1])) << i;
  }
  EXPECT_EQ(raw.physX * 5, raw.physY * 6);
  ASSERT_TRUE(ReadPng((dir / "quordemo-0001.raw.png").string(), rgb, w, h));
  ASSERT_EQ(w, 320);
  ASSERT_EQ(h, 200);
  pic.frame[0] = 0;
  for (int i : {0, 1, 321, 63999}) {
    uint32_t want = pic.Argb(i % 320, i / 320);
    uint32_t got = 0xFF000000u | rgb[i * 3] << 16 | rgb[i * 3 + 1] << 8 | rgb[i * 3 + 2];
    EXPECT_EQ(got, want) << "pixel " << i;
  }
  ASSERT_TRUE(ReadPng((dir / "quordemo-0003.raw.png").string(), rgb, w, h));
  pic.frame[0] = 200;
  EXPECT_EQ(rgb[0], render::Dac8(pic.dac[200 * 3]));
  // The host's keys are not the show's.
  EXPECT_EQ(keyboard::Waiting(), 0);
}

// "As shown" is what the window shows, pixel for pixel, without its bars: at
// any window size and with every scaler (the integer one is not 4:3).
TEST_F(WindowTest, TheShownScreenshotIsWhatTheWindowShows) {
  struct Case {
    render::Scaler scaler;
    int windowW, windowH, shownW, shownH;
  };
  const Case cases[] = {
      {render::Scaler::kSharp, 720, 400, 533, 400},
      {render::Scaler::kInteger, 720, 400, 640, 400},
      {render::Scaler::kInteger, 1280, 960, 1280, 800},
      {render::Scaler::kNearest, 800, 800, 800, 600},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.windowW) + "x" + std::to_string(c.windowH));
    ScratchDir dir;
    window_.reset();
    options_.scaler = c.scaler;
    options_.width = c.windowW;
    options_.height = c.windowH;
    options_.picturesDir = dir / "shots";
    window_ = host::CreateWindow(options_);
    ASSERT_NE(window_, nullptr);
    TestPicture pic;
    window_->SetVisible(true);
    window_->Present(pic.Snapshot());
    std::vector<uint32_t> shown;
    ASSERT_TRUE(ReadAtSize(c.windowW, c.windowH, shown));
    SendKey(SDLK_F12, SDL_SCANCODE_F12);
    window_->Pump();
    std::vector<uint8_t> rgb;
    int w = 0, h = 0;
    ASSERT_TRUE(ReadPng(dir / "shots/quordemo-0001.png", rgb, w, h));
    ASSERT_EQ(w, c.shownW);
    ASSERT_EQ(h, c.shownH);
    int x0 = (c.windowW - w) / 2, y0 = (c.windowH - h) / 2, wrong = 0;
    for (int y = 0; y < h; y++) {
      for (int x = 0; x < w; x++) {
        const uint8_t* p = &rgb[(static_cast<size_t>(y) * w + x) * 3];
        uint32_t got = 0xFF000000u | p[0] << 16 | p[1] << 8 | p[2];
        wrong += got != (shown[static_cast<size_t>(y0 + y) * c.windowW + x0 + x] | 0xFF000000u);
      }
    }
    EXPECT_EQ(wrong, 0);
  }
}

TEST_F(WindowTest, CtrlF6AndCtrlF7GoToTheHostAndTheTitleSaysWhatRecords) {
  std::vector<host::Window::Capture> asked;
  window_->OnCapture([&](host::Window::Capture what) { asked.push_back(what); });
  window_->SetVisible(true);
  SendKey(SDLK_F6, SDL_SCANCODE_F6, KMOD_LCTRL);
  SendKey(SDLK_F7, SDL_SCANCODE_F7, KMOD_RCTRL);
  window_->Pump();
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[0], host::Window::Capture::kSound);
  EXPECT_EQ(asked[1], host::Window::Capture::kVideo);
  EXPECT_EQ(keyboard::Waiting(), 0);
  SDL_Window* w = SDL_GetWindowFromID(window_->WindowIdForTest());
  window_->SetRecordingNote("recording video with sound");
  EXPECT_EQ(std::string(SDL_GetWindowTitle(w)),
            std::string(host::kWindowTitle) + " - recording video with sound");
  window_->SetRecordingNote("");
  EXPECT_EQ(std::string(SDL_GetWindowTitle(w)), host::kWindowTitle);
}

TEST_F(WindowTest, TextModeScreenshotsAreTheTextPictureAt20To27) {
  namespace fs = std::filesystem;
  ScratchDir scratch;
  fs::path home = scratch.path;
  std::string oldHome = std::getenv("HOME") ? std::getenv("HOME") : "";
  setenv("HOME", home.c_str(), 1);
  setenv("XDG_CONFIG_HOME", (home / "none").c_str(), 1);
  std::vector<uint8_t> rgba(720 * 400 * 4, 255);
  for (size_t i = 0; i < rgba.size(); i += 4) rgba[i] = static_cast<uint8_t>(i / 4 % 720 / 3);
  window_->SetVisible(true);
  window_->PresentRgba(rgba.data(), 720, 400);
  SendKey(SDLK_F12, SDL_SCANCODE_F12);
  window_->Pump();
  setenv("HOME", oldHome.c_str(), 1);
  unsetenv("XDG_CONFIG_HOME");
  // No user directory named: ~/Pictures/quordemo.
  fs::path raw = home / "Pictures/quordemo/quordemo-0001.raw.png";
  PngHeader header = ReadPngHeader(raw.string());
  EXPECT_EQ(header.colourType, PNG_COLOR_TYPE_RGB);
  EXPECT_EQ(header.physX * 20, header.physY * 27);
  std::vector<uint8_t> rgb;
  int w = 0, h = 0;
  ASSERT_TRUE(ReadPng(raw.string(), rgb, w, h));
  ASSERT_EQ(w, 720);
  ASSERT_EQ(h, 400);
  EXPECT_EQ(rgb[300 * 3], 100);
  EXPECT_EQ(rgb[300 * 3 + 1], 255);
}

}  // namespace
