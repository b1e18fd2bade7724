// gen_font: writes the show's bitmap font, 62 glyphs of 20x20 pixels for the codes 32..93,
// column-major, one colour index per pixel.
//
// The letters come from a bold sans face rasterised with FreeType, then shaded in the four font
// colours of the title picture's palette: 246 bright yellow for the body, 247 for the lower right
// bevel of every stroke, 248 and 249 for a two-pixel drop shadow. Everything else is 255, the
// colour the frames are cleared to, so a glyph cell blends into the black rows under the picture.
// '[', '\' and ']' are never drawn by the show and are filled with colour 0.
//
// Usage: gen_font OUTPUT [FACE.ttf]

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kCell = 20;
constexpr int kGlyphs = 62;
constexpr int kFirstCode = 32;
constexpr uint8_t kBackground = 255;
constexpr uint8_t kBody = 246;
constexpr uint8_t kBevel = 247;
constexpr uint8_t kShadowNear = 248;
constexpr uint8_t kShadowFar = 249;
constexpr uint8_t kUnused = 0;

// The letter body must leave two columns and two rows for the shadow.
constexpr int kBodyWidth = kCell - 2;
// Rows 1..15 hold the capitals; the baseline sits under row 15.
constexpr int kBaseline = 16;
constexpr int kPixelSize = 21;
// Rendering at kOversample times the size and averaging keeps the strokes even.
constexpr int kOversample = 8;

using Mask = std::array<std::array<bool, kCell>, kCell>;  // [row][column]

int Fail(const std::string& what) {
  std::fprintf(stderr, "gen_font: %s\n", what.c_str());
  return 1;
}

// Coverage of the glyph of `code` on the 20x20 grid, as a mask of the pixels at least half
// covered. Glyphs wider than the body area are narrowed horizontally so that they fit.
bool RasteriseGlyph(FT_Face face, char code, Mask& mask) {
  mask = {};
  FT_UInt index = FT_Get_Char_Index(face, static_cast<unsigned char>(code));
  if (index == 0) return false;
  const int big = kPixelSize * kOversample;
  if (FT_Set_Pixel_Sizes(face, 0, big) != 0) return false;

  // First pass: measure the ink width at full scale.
  FT_Set_Transform(face, nullptr, nullptr);
  if (FT_Load_Glyph(face, index, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) return false;
  FT_BBox box;
  FT_Outline_Get_CBox(&face->glyph->outline, &box);
  double inkWidth = (box.xMax - box.xMin) / 64.0 / kOversample;
  double scale = 1.0;
  if (inkWidth > kBodyWidth) scale = kBodyWidth / inkWidth;

  FT_Matrix matrix{static_cast<FT_Fixed>(scale * 0x10000), 0, 0, 0x10000};
  FT_Set_Transform(face, &matrix, nullptr);
  if (FT_Load_Glyph(face, index, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP | FT_LOAD_RENDER) != 0)
    return false;
  const FT_Bitmap& bitmap = face->glyph->bitmap;
  const int top = face->glyph->bitmap_top;
  const int width = static_cast<int>(bitmap.width);
  const int rows = static_cast<int>(bitmap.rows);

  // Centre the ink horizontally in the body area, on whole output pixels.
  int offsetX = ((kBodyWidth * kOversample - width) / 2) / kOversample * kOversample;
  int baseline = kBaseline * kOversample;
  std::vector<int> sum(kCell * kCell, 0);
  for (int r = 0; r < rows; ++r) {
    const unsigned char* line = bitmap.buffer + r * bitmap.pitch;
    int y = baseline - top + r;
    if (y < 0 || y >= kCell * kOversample) continue;
    for (int c = 0; c < width; ++c) {
      int x = offsetX + c;
      if (x < 0 || x >= kCell * kOversample) continue;
      sum[(y / kOversample) * kCell + x / kOversample] += line[c];
    }
  }
  const int full = 255 * kOversample * kOversample;
  for (int y = 0; y < kCell; ++y)
    for (int x = 0; x < kCell; ++x) mask[y][x] = sum[y * kCell + x] * 2 >= full;
  return true;
}

bool In(const Mask& mask, int x, int y) {
  return x >= 0 && y >= 0 && x < kCell && y < kCell && mask[y][x];
}

// Shades a letter mask into colour indices, stored column-major.
void ShadeGlyph(const Mask& body, uint8_t* glyph) {
  for (int x = 0; x < kCell; ++x) {
    for (int y = 0; y < kCell; ++y) {
      uint8_t colour = kBackground;
      if (In(body, x, y)) {
        // The lower right rim of every stroke is the bevel's dark side.
        bool rim = !In(body, x + 1, y + 1) && (!In(body, x + 1, y) || !In(body, x, y + 1));
        colour = rim ? kBevel : kBody;
      } else if (In(body, x - 1, y - 1)) {
        colour = kShadowNear;
      } else if (In(body, x - 2, y - 2) || In(body, x - 1, y - 2) || In(body, x - 2, y - 1)) {
        colour = kShadowFar;
      }
      glyph[kCell * x + y] = colour;
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) return Fail("usage: gen_font OUTPUT [FACE.ttf]");
  const std::string facePath = argc == 3 ? argv[2] : GEN_FONT_FACE;

  FT_Library library;
  if (FT_Init_FreeType(&library) != 0) return Fail("cannot start FreeType");
  FT_Face face;
  if (FT_New_Face(library, facePath.c_str(), 0, &face) != 0) return Fail("cannot open " + facePath);

  std::vector<uint8_t> font(kGlyphs * kCell * kCell, kBackground);
  for (int g = 0; g < kGlyphs; ++g) {
    char code = static_cast<char>(kFirstCode + g);
    uint8_t* glyph = font.data() + g * kCell * kCell;
    if (code == '[' || code == '\\' || code == ']') {
      std::fill(glyph, glyph + kCell * kCell, kUnused);
      continue;
    }
    if (code == ' ') continue;
    Mask body;
    if (!RasteriseGlyph(face, code, body)) return Fail(std::string("no glyph for ") + code);
    ShadeGlyph(body, glyph);
  }
  FT_Done_Face(face);
  FT_Done_FreeType(library);

  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(font.data()), static_cast<std::streamsize>(font.size()));
  if (!out) return Fail(std::string("cannot write ") + argv[1]);
  return 0;
}
