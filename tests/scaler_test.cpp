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
// sizes whose columns repeat (by 2, 3, 4, 9) and mixed rows or not; elsewhere
// the narrow way declines and leaves the screen alone.
TEST(Scaler, NarrowIndexedRegionMatchesTheGeneralDrawing) {
  struct SizeCase {
    Scaler scaler;
    int dstW, dstH;
    bool narrow;  // the columns repeat: the narrow way draws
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
  for (const SizeCase& c : sizes) {
    SCOPED_TRACE(std::string(render::ScalerName(c.scaler)) + " " + std::to_string(c.dstW) + "x" +
                 std::to_string(c.dstH));
    render::ScaleMap m = render::MapPicture(c.scaler, 320, 200, c.dstW, c.dstH);
    // A pixel at each corner and inside, short spans, and one too wide.
    const int spans[][3] = {{0, 0, 1},       {319, 199, 320}, {0, 199, 1},   {101, 77, 102},
                            {150, 120, 153}, {7, 33, 14},     {40, 100, 120}};
    for (const auto& span : spans) {
      SCOPED_TRACE(span[0]);
      std::vector<uint32_t> general(static_cast<size_t>(c.dstW) * c.dstH, 7);
      std::vector<uint32_t> narrow(general);
      render::PictureRect want = render::ScaleRegion(m, pixels.data(), general.data(), c.dstW,
                                                     span[0], span[1], span[2], span[1] + 1);
      render::PictureRect got{};
      bool drew = render::ScaleNarrowIndexed(m, frame.data(), colours, narrow.data(), c.dstW,
                                             span[0], span[1], span[2], span[1] + 1, got);
      if (!drew) {
        EXPECT_TRUE(!c.narrow || span[2] - span[0] > 16) << "declined a star";
        EXPECT_TRUE(std::all_of(narrow.begin(), narrow.end(), [](uint32_t v) { return v == 7; }));
        continue;
      }
      EXPECT_TRUE(c.narrow);
      EXPECT_EQ(got.x, want.x);
      EXPECT_EQ(got.y, want.y);
      EXPECT_EQ(got.w, want.w);
      EXPECT_EQ(got.h, want.h);
      EXPECT_TRUE(narrow == general);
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
