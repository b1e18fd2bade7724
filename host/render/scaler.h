// Scaling a picture (the 320x200 frame, the 720x400 text page) to the screen
// at 4:3. Pure: 32-bit pixels in, 32-bit pixels out, whatever the byte order
// (each byte is a channel), no display library, so that the window, its
// renderer and the screenshots draw the same picture.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace render {

// sharp: each source pixel repeated a whole number of times, as large as
// fits, then one linear step to the 4:3 size that mixes by area, so that
// every source pixel has the same size, with at most one mixed row or column
// at each edge. integer: the
// largest whole multiple of the source, letter-boxed. nearest: each screen
// pixel takes the source pixel under its centre, at 4:3.
enum class Scaler : uint8_t { kSharp, kInteger, kNearest };

// "sharp", "integer", "nearest"; answers false for anything else.
bool ParseScaler(std::string_view name, Scaler& scaler);
const char* ScalerName(Scaler scaler);

// Where a picture goes in a drawable: the rest are black bars.
struct PictureRect {
  int x, y, w, h;
};
// The largest 4:3 rectangle that fits in width x height, centred.
PictureRect FitPicture(int width, int height);

// Along one axis of the picture rectangle: picture position i shows source
// pixel taps[i].a mixed with taps[i].b by taps[i].weight / 256 (0: a alone).
struct AxisMap {
  struct Tap {
    uint16_t a, b, weight;
  };
  std::vector<Tap> taps;
  // For source pixel s: the picture positions [first[s], end[s]) it shows in.
  std::vector<int> first, end;
  bool pure = true;  // no position mixes two source pixels
  // Every source pixel s shows at positions [s * repeat, (s + 1) * repeat)
  // (0: not so).
  int repeat = 0;
};

// A source of srcW x srcH pixels scaled into a drawable of dstW x dstH.
struct ScaleMap {
  int srcW = 0, srcH = 0, dstW = 0, dstH = 0;
  Scaler scaler = Scaler::kSharp;
  PictureRect rect{};
  AxisMap x, y;
  // The factor of the whole-number step (integer, and sharp before its
  // linear step), per axis.
  int prescaleX = 1, prescaleY = 1;
};
ScaleMap MapPicture(Scaler scaler, int srcW, int srcH, int dstW, int dstH);

// Picture positions [x0, x1) x [y0, y1), in drawable coordinates, that show
// source pixels [sx0, sx1) x [sy0, sy1). Empty (w or h 0) when none do.
PictureRect AffectedRect(const ScaleMap& map, int sx0, int sy0, int sx1, int sy1);

// Draws into dst (pitch in pixels) every picture pixel that shows a source
// pixel of [sx0, sx1) x [sy0, sy1), from the whole source (src, srcW pixels a
// row). Answers the drawable rectangle it drew.
PictureRect ScaleRegion(const ScaleMap& map, const uint32_t* src, uint32_t* dst, size_t pitch,
                        int sx0, int sy0, int sx1, int sy1);

// Source pixels [x0, x1) of one row.
struct SourceSpan {
  int row, x0, x1;
};

// As ScaleRegion, span by span, for the few pixels of stars of an indexed
// picture: 8-bit pixels (srcW a row) through `colours`, so that a cache the
// sleep between retraces has emptied brings in a quarter of the memory. For
// a picture whose columns repeat each source pixel (map.x.repeat); answers
// false for any other, drawing nothing. The rectangle each span drew goes to
// drawn[i]; a span wider than kNarrowRegion screen pixels is left to
// ScaleRegion (drawn[i].w == 0).
inline constexpr int kNarrowRegion = 64;
bool ScaleIndexedSpans(const ScaleMap& map, const uint8_t* src, const uint32_t* colours,
                       uint32_t* dst, size_t pitch, const SourceSpan* spans, size_t count,
                       PictureRect* drawn);

// The whole drawable: the picture and black bars of `black`.
void ScalePicture(const ScaleMap& map, const uint32_t* src, uint32_t* dst, size_t pitch,
                  uint32_t black);

// Two pixels mixed channel by channel: a * (256 - w) / 256 + b * w / 256.
inline uint32_t Blend(uint32_t a, uint32_t b, uint32_t w) {
  uint32_t rb = ((a & 0x00FF00FFu) * (256 - w) + (b & 0x00FF00FFu) * w) >> 8;
  uint32_t ag = ((a >> 8 & 0x00FF00FFu) * (256 - w) + (b >> 8 & 0x00FF00FFu) * w) >> 8;
  return (rb & 0x00FF00FFu) | (ag & 0x00FF00FFu) << 8;
}

}  // namespace render
