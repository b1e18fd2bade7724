// The window's picture before scaling: the frame through the colour
// registers as screen pixels, and the spans that changed since the last look.
#include "host/window/window_picture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Frame {
  uint8_t pixels[64000] = {};
  uint8_t dac[768] = {};
};

// Every changed pixel lies in a span; answers how many pixels the spans hold.
int Covered(const host::WindowPicture& p, const std::vector<std::pair<int, int>>& changed) {
  for (auto [x, y] : changed) {
    bool in = false;
    for (const auto& s : p.Changed()) in = in || (s.row == y && x >= s.x0 && x < s.x1);
    EXPECT_TRUE(in) << "pixel " << x << "," << y << " changed but is in no span";
  }
  int n = 0;
  for (const auto& s : p.Changed()) n += s.x1 - s.x0;
  return n;
}

TEST(WindowPicture, FirstFrameIsAllChangedThroughTheRegisters) {
  Frame f;
  f.pixels[5] = 1;
  f.dac[3] = 63;  // colour 1: red at full strength
  host::WindowPicture p;
  p.SetLayout({16, 8, 0, 0xFF000000u});
  EXPECT_TRUE(p.TakeIndexed(f.pixels, f.dac));
  EXPECT_TRUE(p.AllChanged());
  EXPECT_EQ(p.Pixels()[5], 0xFFFF0000u);
  EXPECT_EQ(p.Pixels()[4], 0xFF000000u);
  p.ClearChanges();
  EXPECT_FALSE(p.TakeIndexed(f.pixels, f.dac)) << "nothing changed";
  EXPECT_TRUE(p.Changed().empty());
}

TEST(WindowPicture, ChangedPixelsAndColoursBecomeSpans) {
  Frame f;
  host::WindowPicture p;
  p.TakeIndexed(f.pixels, f.dac);
  p.ClearChanges();
  // Stars: single pixels far apart, two close together on one row.
  std::vector<std::pair<int, int>> stars = {{0, 0}, {319, 199}, {100, 50}, {102, 50}, {250, 50}};
  for (auto [x, y] : stars) f.pixels[y * 320 + x] = 166;
  EXPECT_TRUE(p.TakeIndexed(f.pixels, f.dac));
  EXPECT_FALSE(p.AllChanged());
  int n = Covered(p, stars);
  EXPECT_EQ(p.Changed().size(), 4u) << "the close pair is one span";
  EXPECT_LE(n, 8);
  p.ClearChanges();
  // One colour register changes: the pixels of that colour, nothing else.
  f.dac[166 * 3] = 40;
  EXPECT_TRUE(p.TakeIndexed(f.pixels, f.dac));
  EXPECT_EQ(Covered(p, stars), n);
  EXPECT_EQ(p.Pixels()[50 * 320 + 100] >> 16 & 0xFF, 162u) << "40 of 63 is 162 of 255";
  p.ClearChanges();
  // A fade changes every colour: all is drawn again.
  for (int i = 0; i < 768; i++) f.dac[i] = 1;
  EXPECT_TRUE(p.TakeIndexed(f.pixels, f.dac));
  EXPECT_TRUE(p.AllChanged());
}

// The room made before the window opens is where the first text page goes
// (and the mode 13h start in between does not give it back).
TEST(WindowPicture, RgbaPicturesGoIntoTheRoomReservedForThem) {
  host::WindowPicture p;
  p.ReserveRgba(720, 400);
  const uint32_t* pixels = p.Pixels();
  const uint8_t* frame = p.Frame();
  p.Reset();
  std::vector<uint8_t> text(720 * 400 * 4, 0x40);
  EXPECT_TRUE(p.TakeRgba(text.data(), 720, 400));
  EXPECT_EQ(p.Pixels(), pixels);
  EXPECT_EQ(p.Frame(), frame);
  EXPECT_EQ(p.Pixels()[720 * 400 - 1], 0x404040u);
}

TEST(WindowPicture, RgbaPictureOfAnotherSizeReplacesTheFrame) {
  Frame f;
  host::WindowPicture p;
  p.SetLayout({0, 8, 16, 0});  // a display that keeps blue high
  p.TakeIndexed(f.pixels, f.dac);
  p.ClearChanges();
  std::vector<uint8_t> text(720 * 400 * 4, 0);
  EXPECT_TRUE(p.TakeRgba(text.data(), 720, 400));
  EXPECT_TRUE(p.AllChanged());
  EXPECT_EQ(p.Width(), 720);
  EXPECT_FALSE(p.IsIndexed());
  p.ClearChanges();
  // The cursor blinks: one cell's underline.
  for (int y = 398; y < 400; y++) {
    for (int x = 9; x < 18; x++) {
      uint8_t* px = &text[(y * 720 + x) * 4];
      px[0] = 0xAA, px[1] = 0xBB, px[2] = 0xCC, px[3] = 0xFF;
    }
  }
  EXPECT_TRUE(p.TakeRgba(text.data(), 720, 400));
  ASSERT_EQ(p.Changed().size(), 2u);
  EXPECT_EQ(p.Changed()[0].row, 398);
  EXPECT_EQ(p.Changed()[0].x0, 9);
  EXPECT_EQ(p.Changed()[0].x1, 18);
  EXPECT_EQ(p.Pixels()[399 * 720 + 9], 0xCCBBAAu);
  // Another layout: everything again, in the new channel order.
  p.ClearChanges();
  p.SetLayout({16, 8, 0, 0});
  EXPECT_TRUE(p.AllChanged());
  EXPECT_EQ(p.Pixels()[399 * 720 + 9], 0xAABBCCu);
  // Back to mode 13h: the frame is new.
  p.ClearChanges();
  EXPECT_TRUE(p.TakeIndexed(f.pixels, f.dac));
  EXPECT_TRUE(p.AllChanged());
  EXPECT_EQ(p.Width(), 320);
}

}  // namespace
