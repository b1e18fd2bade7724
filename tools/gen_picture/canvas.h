// The drawing surface of the logo: a 320x200 frame of colour indices and masks of the same size
// that say which pixels a shape covers. Shapes are built as masks (lettering, outlines, shadows)
// and then painted with a colour rule.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

constexpr int kWidth = 320;
constexpr int kHeight = 200;

struct Mask {
  std::vector<uint8_t> bits = std::vector<uint8_t>(kWidth * kHeight, 0);
  bool At(int x, int y) const {
    return x >= 0 && y >= 0 && x < kWidth && y < kHeight && bits[y * kWidth + x] != 0;
  }
  void Set(int x, int y) {
    if (x >= 0 && y >= 0 && x < kWidth && y < kHeight) bits[y * kWidth + x] = 1;
  }
};

struct Box {
  int left = kWidth, top = kHeight, right = -1, bottom = -1;  // inclusive; empty when right < left
};

struct Frame {
  std::vector<uint8_t> pixels = std::vector<uint8_t>(kWidth * kHeight, 255);
  void Put(int x, int y, uint8_t colour) {
    if (x >= 0 && y >= 0 && x < kWidth && y < kHeight) pixels[y * kWidth + x] = colour;
  }
};

// Lettering: the pixels that a TrueType face covers by at least half, for `text` drawn with its
// baseline at `baseline`, centred on column `centreX`, `size` pixels to the em, with `tracking`
// extra pixels between letters and half the face's width for a space. Fails (returns false) when
// the face or a glyph is missing.
bool DrawLettering(const std::string& facePath, const std::string& text, int size, int centreX,
                   int baseline, int tracking, Mask& out);

// As DrawLettering, at the largest size up to `size` whose ink is at most `maxWidth` wide.
bool FitLettering(const std::string& facePath, const std::string& text, int size, int maxWidth,
                  int centreX, int baseline, int tracking, Mask& out);

Box Bounds(const Mask& mask);
// Every pixel within Chebyshev distance `radius` of the mask.
Mask Grow(const Mask& mask, int radius);
// The mask moved by (dx, dy).
Mask Shift(const Mask& mask, int dx, int dy);
// Pixels of a that are not in b.
Mask Minus(const Mask& a, const Mask& b);
// Paints every pixel of the mask with colour(x, y).
void Paint(Frame& frame, const Mask& mask, const std::function<uint8_t(int, int)>& colour);
