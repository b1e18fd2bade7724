/*
 * Checks the line drawing by reading the frame back instead of watching calls. The fixture sets up
 * the machine for each test, a line is drawn in a colour other than 255, and the pixels that no
 * longer hold 255 are collected as a set of positions. That set is compared with hand-written
 * pixels, then with the geometry of a small grid. A last test compares the two frame buffers byte
 * for byte.
 */
#include "video/line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <set>
#include <utility>
#include <vector>

#include "tests/support/machine.h"
#include "tests/support/trace_capture.h"
#include "video/screen.h"

namespace {

using Pixel = std::pair<int, int>;

class LineDrawing : public ::testing::Test {
 protected:
  void SetUp() override { StartShowMachine(); }

  // The pixels of the frame that are no longer the background.
  static std::set<Pixel> Drawn(ScreenBuffer target) {
    // Offset i is row * 320 + column, so i = 321 becomes (1, 1). A line drawn in colour 255 would
    // not show up here.
    std::set<Pixel> out;
    const uint8_t* p = FrameBytes(target);
    for (int i = 0; i < 64000; i++) {
      if (p[i] != 255) out.insert({i % 320, i / 320});
    }
    return out;
  }
};

TEST(LineSign, ThreeWays) {
  // Both ends of the int16_t range are included because -32768 has no positive counterpart in that
  // type.
  struct Case {
    int16_t v, sign;
  } cases[] = {{-32768, -1}, {-5, -1}, {-1, -1}, {0, 0}, {1, 1}, {319, 1}, {32767, 1}};
  for (const Case& c : cases) EXPECT_EQ(Sign(c.v), c.sign) << c.v;
}

TEST_F(LineDrawing, KnownLinesDrawExactlyTheirPixels) {
  struct Case {
    int16_t x1, y1, x2, y2;
    std::vector<Pixel> pixels;
  } cases[] = {
      {7, 9, 7, 9, {{7, 9}}},
      {0, 0, 4, 0, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}},
      {0, 0, 0, 3, {{0, 0}, {0, 1}, {0, 2}, {0, 3}}},
      {0, 0, 3, 3, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
      {3, 0, 0, 3, {{3, 0}, {2, 1}, {1, 2}, {0, 3}}},
      {0, 0, 3, 1, {{0, 0}, {1, 0}, {2, 1}, {3, 1}}},
      {0, 0, 5, 2, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}}},
      {0, 0, 2, 5, {{0, 0}, {0, 1}, {1, 2}, {1, 3}, {2, 4}, {2, 5}}},
      {2, 5, 0, 0, {{2, 5}, {2, 4}, {1, 3}, {1, 2}, {0, 1}, {0, 0}}},
      {10, 10, 6, 12, {{10, 10}, {9, 11}, {8, 11}, {7, 12}, {6, 12}}},
      // The direction decides the pixels: the same two end points both ways.
      {0, 0, 2, 1, {{0, 0}, {1, 1}, {2, 1}}},
      {2, 1, 0, 0, {{2, 1}, {1, 0}, {0, 0}}},
      // The lines the show draws: a full row, a 2-pixel stroke, a 10-pixel bar column.
      {0, 199, 319, 199, {}},
      {160, 99, 160, 100, {{160, 99}, {160, 100}}},
      {319, 158, 319, 167, {}},
  };
  for (const Case& c : cases) {
    // The framework runs SetUp once per test, not per case; without this call the pixels of
    // earlier cases would be counted too.
    SetUp();
    DrawLine(c.x1, c.y1, c.x2, c.y2, 7, VgaFrame);
    std::set<Pixel> want(c.pixels.begin(), c.pixels.end());
    // An empty list stands for a horizontal or vertical line only: the two loops fill the
    // rectangle between the ends, which for a slanted line would be far too many pixels.
    if (c.pixels.empty()) {
      // Straight lines: every point between the ends.
      for (int x = std::min(c.x1, c.x2); x <= std::max(c.x1, c.x2); x++) {
        for (int y = std::min(c.y1, c.y2); y <= std::max(c.y1, c.y2); y++) want.insert({x, y});
      }
    }
    EXPECT_EQ(Drawn(VgaFrame), want)
        << "(" << c.x1 << "," << c.y1 << ")-(" << c.x2 << "," << c.y2 << ")";
    // The set holds positions alone, so the colour is checked separately, at the starting point.
    EXPECT_EQ(FrameBytes(VgaFrame)[c.y1 * 320 + c.x1], 7);
  }
}

TEST_F(LineDrawing, EveryLineOfASmallGridIsAnExactStepping) {
  // All lines between two points of a 9 x 9 grid, in every direction: one
  // pixel per position along the major axis, both ends included, and never
  // more than half a pixel off the ideal line.
  for (int x1 = 0; x1 < 9; x1++) {
    for (int y1 = 0; y1 < 9; y1++) {
      for (int x2 = 0; x2 < 9; x2++) {
        for (int y2 = 0; y2 < 9; y2++) {
          ClearBuffer(VgaFrame, 255);
          // The offset of 100 keeps the grid off the frame's edges, so a stray pixel next to a
          // line still lands where Drawn reports it.
          DrawLine(static_cast<int16_t>(x1 + 100), static_cast<int16_t>(y1 + 100),
                   static_cast<int16_t>(x2 + 100), static_cast<int16_t>(y2 + 100), 1, VgaFrame);
          std::set<Pixel> got = Drawn(VgaFrame);
          int dx = x2 - x1, dy = y2 - y1;
          bool xMajor = std::abs(dx) > std::abs(dy);
          int major = xMajor ? std::abs(dx) : std::abs(dy);
          SCOPED_TRACE(::testing::Message()
                       << "(" << x1 << "," << y1 << ")-(" << x2 << "," << y2 << ")");
          ASSERT_EQ(got.size(), static_cast<size_t>(major + 1));
          EXPECT_TRUE(got.count({x1 + 100, y1 + 100}));
          EXPECT_TRUE(got.count({x2 + 100, y2 + 100}));
          std::set<int> along;
          for (const Pixel& p : got) {
            int u = p.first - 100 - x1, v = p.second - 100 - y1;
            along.insert(xMajor ? u : v);
            // A line of one point has dx and dy both 0, and the division below would have no
            // meaning.
            if (major == 0) continue;
            double off = xMajor ? v - static_cast<double>(dy) * u / dx
                                : u - static_cast<double>(dx) * v / dy;
            // Exactly half a pixel is allowed: (0,0)-(2,1) passes x = 1 at the ideal y = 0.5 and
            // draws y = 1. The 1e-9 absorbs rounding in the division.
            EXPECT_LE(std::fabs(off), 0.5 + 1e-9);
          }
          // With major + 1 pixels in total, as many distinct positions mean no gap and no doubled
          // step.
          EXPECT_EQ(along.size(), static_cast<size_t>(major + 1));
        }
      }
    }
  }
}

TEST_F(LineDrawing, SameBytesOnBothFrames) {
  const int16_t lines[][4] = {{0, 0, 319, 199}, {319, 0, 0, 199}, {12, 150, 300, 3}};
  for (const auto& l : lines) {
    ClearBuffer(VgaFrame, 255);
    ClearBuffer(VirtualScreen, 255);
    DrawLine(l[0], l[1], l[2], l[3], 42, VgaFrame);
    DrawLine(l[0], l[1], l[2], l[3], 42, VirtualScreen);
    EXPECT_EQ(0, std::memcmp(FrameBytes(VgaFrame), FrameBytes(VirtualScreen), 64000));
    // Two untouched frames would also compare equal; the end point's colour proves that the line
    // was drawn.
    EXPECT_EQ(FrameBytes(VgaFrame)[l[3] * 320 + l[2]], 42);
  }
}

}  // namespace
