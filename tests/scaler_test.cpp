// The picture scalers: where the picture goes, how big each source pixel
// comes out, and that redrawing a changed region gives what drawing all
// again gives.
#include "host/render/scaler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "pixel_sizes.h"

namespace {

using render::Scaler;

struct PlaceCase {
  Scaler scaler;
  int srcW, srcH, dstW, dstH;
  render::PictureRect want;
};

TEST(Scaler, PlacesThePicture) {
  const PlaceCase cases[] = {
      {Scaler::kSharp, 320, 200, 1280, 960, {0, 0, 1280, 960}},
      {Scaler::kSharp, 320, 200, 1920, 1080, {240, 0, 1440, 1080}},
      {Scaler::kNearest, 320, 200, 1000, 600, {100, 0, 800, 600}},
      {Scaler::kSharp, 720, 400, 1280, 960, {0, 0, 1280, 960}},
      // The largest whole multiple, centred: 4, 5, 2, and 1 for the text.
      {Scaler::kInteger, 320, 200, 1280, 960, {0, 80, 1280, 800}},
      {Scaler::kInteger, 320, 200, 1920, 1080, {160, 40, 1600, 1000}},
      {Scaler::kInteger, 320, 200, 640, 480, {0, 40, 640, 400}},
      {Scaler::kInteger, 720, 400, 1280, 960, {280, 280, 720, 400}},
      // No whole multiple fits: the 4:3 fit.
      {Scaler::kInteger, 720, 400, 640, 480, {0, 0, 640, 480}},
  };
  for (const PlaceCase& c : cases) {
    render::ScaleMap m = render::MapPicture(c.scaler, c.srcW, c.srcH, c.dstW, c.dstH);
    SCOPED_TRACE(std::string(render::ScalerName(c.scaler)) + " " + std::to_string(c.dstW) + "x" +
                 std::to_string(c.dstH));
    EXPECT_EQ(m.rect.x, c.want.x);
    EXPECT_EQ(m.rect.y, c.want.y);
    EXPECT_EQ(m.rect.w, c.want.w);
    EXPECT_EQ(m.rect.h, c.want.h);
  }
}

TEST(Scaler, NamesRoundTripAndOthersAreRefused) {
  for (Scaler s : {Scaler::kSharp, Scaler::kInteger, Scaler::kNearest}) {
    Scaler got = Scaler::kNearest == s ? Scaler::kSharp : Scaler::kNearest;
    EXPECT_TRUE(render::ParseScaler(render::ScalerName(s), got));
    EXPECT_EQ(got, s);
  }
  Scaler got = Scaler::kInteger;
  for (const char* bad : {"", "Sharp", "linear", "sharp "}) {
    EXPECT_FALSE(render::ParseScaler(bad, got)) << bad;
  }
  EXPECT_EQ(got, Scaler::kInteger);
}

// Alternating black and white source rows (or columns), scaled; the screen
// values along the middle column (or row).
std::vector<int> ScaledStripes(Scaler scaler, int srcW, int srcH, int dstW, int dstH, bool rows,
                               render::PictureRect& rect) {
  std::vector<uint32_t> src(static_cast<size_t>(srcW) * srcH);
  for (int y = 0; y < srcH; y++) {
    for (int x = 0; x < srcW; x++) src[y * srcW + x] = ((rows ? y : x) % 2) ? 0xFFFFFF : 0;
  }
  render::ScaleMap m = render::MapPicture(scaler, srcW, srcH, dstW, dstH);
  std::vector<uint32_t> dst(static_cast<size_t>(dstW) * dstH, 0x123456);
  render::ScalePicture(m, src.data(), dst.data(), dstW, 0);
  rect = m.rect;
  std::vector<int> line;
  if (rows) {
    for (int y = m.rect.y; y < m.rect.y + m.rect.h; y++) {
      line.push_back(static_cast<int>(dst[y * dstW + m.rect.x + m.rect.w / 2] & 0xFF));
    }
  } else {
    for (int x = m.rect.x; x < m.rect.x + m.rect.w; x++) {
      line.push_back(static_cast<int>(dst[(m.rect.y + m.rect.h / 2) * dstW + x] & 0xFF));
    }
  }
  return line;
}

struct SizeCase {
  int srcW, srcH, dstW, dstH;
};
const SizeCase kSizes[] = {
    {320, 200, 640, 480}, {320, 200, 1280, 960}, {320, 200, 1920, 1080}, {720, 400, 1280, 960}};

TEST(Scaler, SharpGivesEverySourcePixelTheSameSize) {
  for (const SizeCase& c : kSizes) {
    for (bool rows : {true, false}) {
      SCOPED_TRACE(std::to_string(c.dstW) + "x" + std::to_string(c.dstH) +
                   (rows ? " rows" : " columns"));
      render::PictureRect r;
      PixelSizes m =
          MeasurePixelSizes(ScaledStripes(Scaler::kSharp, c.srcW, c.srcH, c.dstW, c.dstH, rows, r));
      int source = rows ? c.srcH : c.srcW;
      double size = static_cast<double>(rows ? r.h : r.w) / source;
      // Under two screen pixels a source pixel may have no pure one (the
      // text's columns at 1280).
      if (size < 2) continue;
      ASSERT_EQ(static_cast<int>(m.runs.size()), source);
      // Whole runs within one of each other, at most one blended pixel at
      // each edge, and every white pixel covering its exact share.
      auto [shortest, longest] = std::minmax_element(m.runs.begin() + 1, m.runs.end() - 1);
      EXPECT_LE(*longest - *shortest, 1);
      EXPECT_LE(*std::max_element(m.blendsBetween.begin(), m.blendsBetween.end()), 1);
      for (size_t i = 1; i + 1 < m.cover.size(); i++) {
        EXPECT_NEAR(m.cover[i], size, 0.05) << "white source pixel " << i;
      }
    }
  }
}

TEST(Scaler, IntegerRepeatsEachPixelTheSameWholeNumberOfTimes) {
  for (const SizeCase& c : kSizes) {
    for (bool rows : {true, false}) {
      SCOPED_TRACE(std::to_string(c.dstW) + "x" + std::to_string(c.dstH));
      render::PictureRect r;
      PixelSizes m = MeasurePixelSizes(
          ScaledStripes(Scaler::kInteger, c.srcW, c.srcH, c.dstW, c.dstH, rows, r));
      int whole = std::min(c.dstW / c.srcW, c.dstH / c.srcH);
      ASSERT_EQ(static_cast<int>(m.runs.size()), rows ? c.srcH : c.srcW);
      for (int run : m.runs) EXPECT_EQ(run, whole);
      for (int b : m.blendsBetween) EXPECT_EQ(b, 0);
    }
  }
}

TEST(Scaler, NearestTakesThePixelUnderEachCentre) {
  // 200 rows into 960: 4.8 each, so rows of 4 and 5 and nothing blended.
  render::PictureRect r;
  PixelSizes m = MeasurePixelSizes(ScaledStripes(Scaler::kNearest, 320, 200, 1280, 960, true, r));
  ASSERT_EQ(m.runs.size(), 200u);
  int fours = 0, fives = 0;
  for (int run : m.runs) (run == 4 ? fours : run == 5 ? fives : fours) += 1;
  EXPECT_EQ(fours + fives, 200);
  EXPECT_EQ(fours * 4 + fives * 5, 960);
  for (int b : m.blendsBetween) EXPECT_EQ(b, 0);
}

// Drawing only the region of a changed pixel leaves the screen as drawing
// everything again does, at every scaler and size.
TEST(Scaler, RegionOfAChangeMatchesDrawingEverything) {
  for (Scaler scaler : {Scaler::kSharp, Scaler::kInteger, Scaler::kNearest}) {
    for (const SizeCase& c : {SizeCase{320, 200, 1280, 960}, SizeCase{320, 200, 1000, 700},
                              SizeCase{320, 200, 1920, 1080}, SizeCase{720, 400, 1280, 960}}) {
      SCOPED_TRACE(std::string(render::ScalerName(scaler)) + " " + std::to_string(c.dstW) + "x" +
                   std::to_string(c.dstH));
      std::vector<uint32_t> src(static_cast<size_t>(c.srcW) * c.srcH);
      for (size_t i = 0; i < src.size(); i++) src[i] = static_cast<uint32_t>(i * 2654435761u);
      render::ScaleMap m = render::MapPicture(scaler, c.srcW, c.srcH, c.dstW, c.dstH);
      std::vector<uint32_t> partial(static_cast<size_t>(c.dstW) * c.dstH);
      render::ScalePicture(m, src.data(), partial.data(), c.dstW, 0);
      // Corners, edges, a pixel inside, a short span and a block.
      struct Change {
        int x0, y0, x1, y1;
      };
      const Change changes[] = {{0, 0, 1, 1},
                                {c.srcW - 1, c.srcH - 1, c.srcW, c.srcH},
                                {0, c.srcH / 2, 1, c.srcH / 2 + 1},
                                {c.srcW / 2, 0, c.srcW / 2 + 1, 1},
                                {101, 77, 102, 78},
                                {150, 120, 183, 121},
                                {20, 30, 90, 60}};
      for (const Change& ch : changes) {
        for (int y = ch.y0; y < ch.y1; y++) {
          for (int x = ch.x0; x < ch.x1; x++) src[y * c.srcW + x] ^= 0x00FFFFFF;
        }
        render::ScaleRegion(m, src.data(), partial.data(), c.dstW, ch.x0, ch.y0, ch.x1, ch.y1);
      }
      std::vector<uint32_t> full(partial.size());
      render::ScalePicture(m, src.data(), full.data(), c.dstW, 0);
      int wrong = 0;
      for (size_t i = 0; i < full.size(); i++) {
        if (full[i] != partial[i] && wrong++ < 3) {
          ADD_FAILURE() << "screen pixel " << i % c.dstW << "," << i / c.dstW;
        }
      }
      EXPECT_EQ(wrong, 0);
    }
  }
}

// A star's few pixels drawn from the frame's bytes through the colours are
// the pixels the general drawing makes from the colours themselves, at the
// sizes whose columns repeat (by 2, 3, 4, 9) and mixed rows or not, one span
// alone or many at once (more than the drawing asks for ahead); a span too
// wide is left to the general drawing, and elsewhere the indexed way
// declines and leaves the screen alone.
TEST(Scaler, IndexedSpansMatchTheGeneralDrawing) {
  struct SizeCase {
    Scaler scaler;
    int dstW, dstH;
    bool narrow;  // the columns repeat: the indexed way draws
  };
  const SizeCase sizes[] = {
      {Scaler::kSharp, 640, 480, true},    {Scaler::kSharp, 1280, 960, true},
      {Scaler::kSharp, 960, 720, true},    {Scaler::kSharp, 3840, 2160, true},
      {Scaler::kInteger, 1000, 700, true}, {Scaler::kNearest, 1280, 960, true},
      {Scaler::kSharp, 1000, 700, false},  {Scaler::kNearest, 1000, 750, false},
  };
  std::vector<uint8_t> frame(64000);
  for (size_t i = 0; i < frame.size(); i++) frame[i] = static_cast<uint8_t>(i * 37 + i / 320);
  uint32_t colours[256];
  for (uint32_t i = 0; i < 256; i++) colours[i] = 0xFF000000u | (i * 2654435761u >> 8);
  std::vector<uint32_t> pixels(frame.size());
  for (size_t i = 0; i < frame.size(); i++) pixels[i] = colours[frame[i]];
  // A pixel at each corner and inside, short spans, and one too wide.
  const render::SourceSpan alone[] = {{0, 0, 1},      {199, 319, 320}, {199, 0, 1},
                                      {77, 101, 102}, {120, 150, 153}, {33, 7, 14},
                                      {100, 40, 120}};
  // A starfield's worth, row by row, neighbours on a row and in rows that
  // share a mixed screen row.
  std::vector<render::SourceSpan> many;
  for (int i = 0; i < 40; i++) {
    const int row = i * 5 % 200, x0 = (i * 53) % 316;
    many.push_back({row, x0, x0 + 1 + i % 3});
    if (i % 4 == 0) many.push_back({row, x0 + 5, x0 + 6});
    if (i % 6 == 0) many.push_back({row + 1, x0, x0 + 2});
  }
  std::vector<std::vector<render::SourceSpan>> sets;
  for (const render::SourceSpan& s : alone) sets.push_back({s});
  sets.push_back(many);
  for (const SizeCase& c : sizes) {
    SCOPED_TRACE(std::string(render::ScalerName(c.scaler)) + " " + std::to_string(c.dstW) + "x" +
                 std::to_string(c.dstH));
    render::ScaleMap m = render::MapPicture(c.scaler, 320, 200, c.dstW, c.dstH);
    for (const std::vector<render::SourceSpan>& set : sets) {
      SCOPED_TRACE("spans from " + std::to_string(set[0].x0) + "," + std::to_string(set[0].row) +
                   ", " + std::to_string(set.size()));
      std::vector<uint32_t> general(static_cast<size_t>(c.dstW) * c.dstH, 7);
      std::vector<uint32_t> indexed(general), untouched(general);
      std::vector<render::PictureRect> want, got(set.size(), {-1, -1, -1, -1});
      for (const render::SourceSpan& s : set) {
        want.push_back(render::ScaleRegion(m, pixels.data(), general.data(), c.dstW, s.x0, s.row,
                                           s.x1, s.row + 1));
      }
      const bool drew = render::ScaleIndexedSpans(m, frame.data(), colours, indexed.data(), c.dstW,
                                                  set.data(), set.size(), got.data());
      EXPECT_EQ(drew, c.narrow);
      if (!drew) {
        EXPECT_TRUE(indexed == untouched);
        continue;
      }
      // What the general drawing still has to draw.
      for (size_t i = 0; i < set.size(); i++) {
        SCOPED_TRACE(i);
        if (got[i].w == 0) {
          EXPECT_GT(set[i].x1 - set[i].x0, 16) << "left a star";
          ScaleRegion(m, pixels.data(), indexed.data(), c.dstW, set[i].x0, set[i].row, set[i].x1,
                      set[i].row + 1);
          continue;
        }
        EXPECT_EQ(got[i].x, want[i].x);
        EXPECT_EQ(got[i].y, want[i].y);
        EXPECT_EQ(got[i].w, want[i].w);
        EXPECT_EQ(got[i].h, want[i].h);
      }
      EXPECT_TRUE(indexed == general);
    }
  }
}

TEST(Scaler, BarsAreBlackAndBlendingMixesEachChannel) {
  render::ScaleMap m = render::MapPicture(Scaler::kSharp, 320, 200, 1000, 600);
  std::vector<uint32_t> src(64000, 0xFF804020u), dst(1000 * 600, 7);
  render::ScalePicture(m, src.data(), dst.data(), 1000, 0xFF000000u);
  EXPECT_EQ(dst[0], 0xFF000000u);
  EXPECT_EQ(dst[599 * 1000 + 999], 0xFF000000u);
  EXPECT_EQ(dst[300 * 1000 + 500], 0xFF804020u);
  EXPECT_EQ(render::Blend(0x00FF00FFu, 0xFF00FF00u, 128), 0x7F7F7F7Fu);
  EXPECT_EQ(render::Blend(0x10203040u, 0x90A0B0C0u, 0), 0x10203040u);
  EXPECT_EQ(render::Blend(0x10203040u, 0x90A0B0C0u, 256), 0x90A0B0C0u);
}

}  // namespace
