/*
 * Renders text through FreeType into on/off masks, and measures, grows, moves, subtracts and
 * paints those masks. Fitting a line draws it at falling sizes until its ink is narrow enough,
 * then shifts it into place. The mask operations return new masks and leave their inputs alone;
 * Paint alone writes to a Frame, asking a callback for each colour.
 */
#include "canvas.h"

#include <ft2build.h>
#include FT_FREETYPE_H

bool DrawLettering(const std::string& facePath, const std::string& text, int size, int centreX,
                   int baseline, int tracking, Mask& out) {
  FT_Library library;
  if (FT_Init_FreeType(&library) != 0) return false;
  FT_Face face;
  if (FT_New_Face(library, facePath.c_str(), 0, &face) != 0) {
    FT_Done_FreeType(library);
    return false;
  }
  bool ok = FT_Set_Pixel_Sizes(face, 0, size) == 0;

  // Two passes: measure the advance of the whole line, then draw it centred.
  int lineWidth = 0;
  // Both passes run the same glyph loop, so a missing glyph already fails in the first, before out
  // is touched.
  for (int pass = 0; ok && pass < 2; ++pass) {
    int penX = centreX - lineWidth / 2;
    int width = 0;
    FT_UInt previous = 0;
    for (std::size_t i = 0; ok && i < text.size(); ++i) {
      FT_UInt index = FT_Get_Char_Index(face, static_cast<unsigned char>(text[i]));
      if (index == 0 || FT_Load_Glyph(face, index, FT_LOAD_RENDER) != 0) {
        ok = false;
        break;
      }
      if (previous != 0 && FT_HAS_KERNING(face)) {
        FT_Vector kern;
        FT_Get_Kerning(face, previous, index, FT_KERNING_DEFAULT, &kern);
        // FreeType gives kerning and advances in 1/64 pixel.
        width += static_cast<int>(kern.x / 64);
        penX += static_cast<int>(kern.x / 64);
      }
      previous = index;
      const FT_GlyphSlot slot = face->glyph;
      if (pass == 1) {
        const FT_Bitmap& bitmap = slot->bitmap;
        // Coverage of 128 or more counts as ink, which gives hard edges. bitmap_top counts upwards
        // from the baseline but y runs down, so it is subtracted.
        for (unsigned r = 0; r < bitmap.rows; ++r)
          for (unsigned c = 0; c < bitmap.width; ++c)
            if (bitmap.buffer[r * bitmap.pitch + c] >= 128)
              out.Set(penX + slot->bitmap_left + static_cast<int>(c),
                      baseline - slot->bitmap_top + static_cast<int>(r));
      }
      // A logo sets its words closer than running text: half a space between them.
      int advance = static_cast<int>(slot->advance.x / 64) / (text[i] == ' ' ? 2 : 1) +
                    (i + 1 < text.size() ? tracking : 0);
      penX += advance;
      width += advance;
    }
    lineWidth = width;
  }
  FT_Done_Face(face);
  FT_Done_FreeType(library);
  return ok;
}

bool FitLettering(const std::string& facePath, const std::string& text, int size, int maxWidth,
                  int centreX, int baseline, int tracking, Mask& out) {
  // Each size gets a fresh mask, so ink from a larger try cannot linger; out is written only on
  // success.
  for (; size > 0; --size) {
    Mask trial;
    if (!DrawLettering(facePath, text, size, centreX, baseline, tracking, trial)) return false;
    Box box = Bounds(trial);
    // Both edges are inclusive, hence the + 1. Ink from 10 to 29 is 20 wide; with centreX 50 it
    // moves by 30, to 40..59.
    if (box.right - box.left + 1 <= maxWidth) {
      // Centre the ink itself, not the advances, so the side bearings do not push it aside.
      out = Shift(trial, centreX - (box.left + box.right + 1) / 2, 0);
      return true;
    }
  }
  return false;
}

// An empty mask returns the default Box unchanged.
Box Bounds(const Mask& mask) {
  Box box;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      if (mask.At(x, y)) {
        if (x < box.left) box.left = x;
        if (x > box.right) box.right = x;
        if (y < box.top) box.top = y;
        if (y > box.bottom) box.bottom = y;
      }
  return box;
}

// Grows by a square in two passes, across and then down, which takes far fewer tests than scanning
// the whole square per pixel. With radius 2 one pixel becomes 5 by 5; the second pass must read
// wide, or the corners would be lost.
Mask Grow(const Mask& mask, int radius) {
  Mask wide;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      bool hit = false;
      for (int dx = -radius; dx <= radius && !hit; ++dx) hit = mask.At(x + dx, y);
      if (hit) wide.Set(x, y);
    }
  Mask grown;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      bool hit = false;
      for (int dy = -radius; dy <= radius && !hit; ++dy) hit = wide.At(x, y + dy);
      if (hit) grown.Set(x, y);
    }
  return grown;
}

// Each target pixel looks back at its source, so whatever would land outside the canvas is
// dropped.
Mask Shift(const Mask& mask, int dx, int dy) {
  Mask moved;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      if (mask.At(x - dx, y - dy)) moved.Set(x, y);
  return moved;
}

Mask Minus(const Mask& a, const Mask& b) {
  Mask rest;
  for (int i = 0; i < kWidth * kHeight; ++i) rest.bits[i] = a.bits[i] && !b.bits[i];
  return rest;
}

void Paint(Frame& frame, const Mask& mask, const std::function<uint8_t(int, int)>& colour) {
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      if (mask.At(x, y)) frame.Put(x, y, colour(x, y));
}
