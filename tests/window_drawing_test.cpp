// The window's drawing of what changed: over a run of frames and colour
// changes (stars, a scroller, a colour rotation, one register, a fade) the
// drawable stays as drawing everything again leaves it, and every changed
// screen pixel lies in a rectangle it says it drew.
#include "host/window/window_drawing.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "host/render/frame_rgb.h"

namespace {

using render::PictureRect;
using render::Scaler;

struct Frame {
  uint8_t pixels[64000];
  uint8_t dac[768];
};

// A few hundred stars on colour 0, a band of scrolled rows, a row of the
// rotated colours 238..245 and a block of colour 7.
Frame Start() {
  Frame f{};
  for (int i = 0; i < 768; i++) f.dac[i] = static_cast<uint8_t>(i * 37 % 64);
  for (int y = 132; y < 152; y++) {
    for (int x = 0; x < 320; x++)
      f.pixels[y * 320 + x] = static_cast<uint8_t>(238 + (x / 3 + y) % 8);
  }
  for (int y = 60; y < 70; y++) std::memset(f.pixels + y * 320 + 40, 7, 30);
  return f;
}

// Step n of the run: what changes in frame and registers.
void Step(Frame& f, int n) {
  uint32_t seed = static_cast<uint32_t>(n) * 2654435761u + 1;
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u, seed >> 16 & 0x7FFF; };
  switch (n % 6) {
    case 0:
    case 1:
      // Stars: single pixels and short pairs anywhere, edges included.
      for (int i = 0; i < 300; i++) {
        int x = static_cast<int>(next() % 320), y = static_cast<int>(next() % 200);
        f.pixels[y * 320 + x] = static_cast<uint8_t>(166 + i % 3);
        if (i % 7 == 0 && x < 319) f.pixels[y * 320 + x + 1] = 0;
      }
      f.pixels[0] ^= 1;
      f.pixels[63999] ^= 1;
      break;
    case 2:
      // The scroller moves four pixels left.
      for (int y = 132; y < 152; y++) std::memmove(f.pixels + y * 320, f.pixels + y * 320 + 4, 316);
      break;
    case 3: {
      // The registers 238..245 rotate by one place, and a star moves.
      uint8_t last[3];
      std::memcpy(last, f.dac + 245 * 3, 3);
      std::memmove(f.dac + 239 * 3, f.dac + 238 * 3, 7 * 3);
      std::memcpy(f.dac + 238 * 3, last, 3);
      f.pixels[100 * 320 + 200] ^= 3;
      break;
    }
    case 4:
      // One register of a colour that is only in the block.
      f.dac[7 * 3 + 1] = static_cast<uint8_t>((f.dac[7 * 3 + 1] + 5) % 64);
      break;
    default:
      // A fade step: every register.
      for (uint8_t& c : f.dac) c = c > 1 ? c - 2 : 0;
      break;
  }
}

struct DrawCase {
  Scaler scaler;
  int w, h;
};

class WindowDrawing : public testing::TestWithParam<DrawCase> {};

TEST_P(WindowDrawing, ChangesDrawnLeaveWhatDrawingEverythingGives) {
  const DrawCase& c = GetParam();
  const host::PixelLayout layout{16, 8, 0, 0xFF000000u};
  host::WindowPicture picture;
  host::PictureDrawer drawer;
  const size_t pitch = static_cast<size_t>(c.w) + 3;  // a pitch wider than the drawable
  std::vector<uint32_t> shown(pitch * c.h, 0x12345678u), full(pitch * c.h), before;
  Frame f = Start();
  for (int n = 0; n < 24; n++) {
    SCOPED_TRACE("step " + std::to_string(n));
    if (n > 0) Step(f, n);
    before = shown;
    picture.TakeIndexed(f.pixels, f.dac);
    drawer.Draw(picture, c.scaler, shown.data(), pitch, c.w, c.h, layout, layout.opaque, false);
    // The frame through the registers, as the screen shows it.
    for (int i = 0; i < 64000; i++) {
      const uint8_t* rgb = f.dac + f.pixels[i] * 3;
      uint32_t want = layout.Map(render::Dac8(rgb[0]), render::Dac8(rgb[1]), render::Dac8(rgb[2]));
      ASSERT_EQ(picture.Pixels()[i], want) << "source pixel " << i;
    }
    render::ScalePicture(drawer.CurrentMap(), picture.Pixels(), full.data(), pitch, layout.opaque);
    const std::vector<PictureRect>& drawn = drawer.Drawn();
    std::vector<bool> inRect(pitch * c.h, false);
    for (size_t i = 0; i < drawn.size(); i++) {
      const PictureRect& r = drawn[i];
      ASSERT_TRUE(r.w > 0 && r.h > 0 && r.x >= 0 && r.y >= 0 && r.x + r.w <= c.w &&
                  r.y + r.h <= c.h);
      for (int y = r.y; y < r.y + r.h; y++) {
        for (int x = r.x; x < r.x + r.w; x++) inRect[y * pitch + x] = true;
      }
      const PictureRect& b = drawer.Bounds();
      EXPECT_TRUE(r.x >= b.x && r.y >= b.y && r.x + r.w <= b.x + b.w && r.y + r.h <= b.y + b.h);
    }
    int wrong = 0, outside = 0;
    for (int y = 0; y < c.h; y++) {
      for (int x = 0; x < c.w; x++) {
        size_t i = y * pitch + x;
        if (shown[i] != full[i] && wrong++ < 3) ADD_FAILURE() << "screen pixel " << x << "," << y;
        if (shown[i] != before[i] && !inRect[i] && outside++ < 3) {
          ADD_FAILURE() << "screen pixel " << x << "," << y << " changed outside the rectangles";
        }
      }
    }
    ASSERT_EQ(wrong + outside, 0);
    // A fade draws everything; the other steps only part.
    EXPECT_EQ(drawer.DrewAll(), n == 0 || n % 6 == 5);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, WindowDrawing,
    testing::Values(DrawCase{Scaler::kSharp, 1280, 960}, DrawCase{Scaler::kSharp, 640, 480},
                    DrawCase{Scaler::kSharp, 1000, 700}, DrawCase{Scaler::kSharp, 330, 200},
                    DrawCase{Scaler::kInteger, 1920, 1080}, DrawCase{Scaler::kNearest, 700, 500}),
    [](const testing::TestParamInfo<DrawCase>& info) {
      return std::string(render::ScalerName(info.param.scaler)) + std::to_string(info.param.w) +
             "x" + std::to_string(info.param.h);
    });

}  // namespace
