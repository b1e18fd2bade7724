// gen_picture: draws the show's title picture and writes it as a 320x200 PCX of 256 colours.
//
// Rows 0..125 carry the logo: "Quorlax Promo" filled with the eight colours 238..245 that the
// loading screen rotates, so its lettering flows; a chrome "Vantor `96" below it; ornament lines
// and sparkles. Rows 126..199 stay colour 255, black, because the loading screen draws its
// scroller, bar and labels there. The palette keeps the registers that the show draws with
// (green bar ramp, star greys, rotating ramp, font yellows, white, black) at the values it
// expects; the art uses the rest.
//
// Usage: gen_picture OUTPUT [FONT_DIR]

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "canvas.h"
#include "pcx_writer.h"

namespace {

// Registers with a fixed role in the show.
constexpr int kBarFirst = 100;   // progress bar ramp 100..163
constexpr int kStarNear = 166;   // stars 166..168
constexpr int kFlowFirst = 238;  // rotated ramp 238..245
constexpr int kFontFirst = 246;  // font yellows 246..249
constexpr int kWhite = 250;      // transition lines
constexpr int kBlack = 255;      // frame background

// Registers of the art.
constexpr int kSkyFirst = 1;  // 1..31 backdrop, dark violet at the top to black
constexpr int kSkyCount = 31;
constexpr int kChromeFirst = 32;  // 32..63 chrome of "Vantor `96", top to bottom
constexpr int kChromeCount = 32;
constexpr int kVantorOutline = 64;
constexpr int kVantorGlow = 65;
constexpr int kVantorShadow = 66;
constexpr int kChromeRim = 67;
constexpr int kQuorOutline = 72;
constexpr int kQuorOuter = 73;
constexpr int kQuorLight = 74;
constexpr int kQuorShade = 75;
constexpr int kQuorShadow = 76;
constexpr int kRuleFirst = 80;  // 80..95 ornament rule, dark ends to bright centre
constexpr int kRuleCount = 16;
constexpr int kSparkFirst = 96;  // 96..99 sparkle, bright to dim
constexpr int kGridFirst = 169;  // 169..184 floor grid, far to near
constexpr int kGridCount = 16;
constexpr int kHorizon = 62;  // the floor grid's vanishing row

using Rgb = std::array<double, 3>;

int Fail(const std::string& what) {
  std::fprintf(stderr, "gen_picture: %s\n", what.c_str());
  return 1;
}

uint8_t Component(double v) {
  return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 63L));
}

void SetEntry(Palette& palette, int index, Rgb colour) {
  for (int c = 0; c < 3; ++c) palette[index][c] = Component(colour[c]);
}

// Fills count registers with a gradient through the given stops, spaced evenly.
void SetGradient(Palette& palette, int first, int count, const std::vector<Rgb>& stops) {
  for (int i = 0; i < count; ++i) {
    double t = count == 1 ? 0.0 : static_cast<double>(i) / (count - 1) * (stops.size() - 1);
    std::size_t k = std::min(static_cast<std::size_t>(t), stops.size() - 2);
    double f = t - static_cast<double>(k);
    Rgb c;
    for (int j = 0; j < 3; ++j) c[j] = stops[k][j] + (stops[k + 1][j] - stops[k][j]) * f;
    SetEntry(palette, first + i, c);
  }
}

Palette BuildPalette() {
  Palette palette{};
  // The show's own registers.
  for (int i = 0; i < 64; ++i) {
    uint8_t side = static_cast<uint8_t>((i * 15 + 31) / 63);
    palette[kBarFirst + i] = {side, static_cast<uint8_t>(i), side};
  }
  palette[kStarNear] = {62, 62, 62};
  palette[kStarNear + 1] = {37, 37, 37};
  palette[kStarNear + 2] = {25, 25, 25};
  const uint8_t flow[8][3] = {{63, 63, 0}, {63, 49, 0}, {63, 32, 0}, {63, 0, 0},
                              {63, 0, 0},  {63, 32, 0}, {63, 49, 0}, {63, 63, 0}};
  for (int i = 0; i < 8; ++i) palette[kFlowFirst + i] = {flow[i][0], flow[i][1], flow[i][2]};
  palette[kFontFirst] = {63, 63, 0};
  palette[kFontFirst + 1] = {33, 33, 0};
  palette[kFontFirst + 2] = {24, 24, 0};
  palette[kFontFirst + 3] = {16, 16, 0};
  palette[kWhite] = {63, 63, 63};
  palette[kBlack] = {0, 0, 0};

  // The art's registers.
  SetGradient(palette, kSkyFirst, kSkyCount, {{10, 2, 20}, {5, 1, 14}, {1, 0, 6}, {0, 0, 0}});
  SetGradient(palette, kChromeFirst, 16, {{6, 12, 34}, {22, 36, 60}, {50, 58, 63}, {63, 63, 63}});
  SetGradient(palette, kChromeFirst + 16, 16,
              {{18, 8, 2}, {40, 24, 10}, {58, 44, 26}, {63, 58, 44}});
  SetEntry(palette, kVantorOutline, {2, 2, 12});
  SetEntry(palette, kVantorGlow, {14, 24, 52});
  SetEntry(palette, kVantorShadow, {4, 0, 10});
  SetEntry(palette, kChromeRim, {63, 63, 63});
  SetEntry(palette, kQuorOutline, {28, 4, 0});
  SetEntry(palette, kQuorOuter, {6, 0, 2});
  SetEntry(palette, kQuorLight, {63, 63, 44});
  SetEntry(palette, kQuorShade, {36, 6, 0});
  SetEntry(palette, kQuorShadow, {3, 0, 8});
  SetGradient(palette, kRuleFirst, kRuleCount, {{4, 6, 20}, {18, 28, 52}, {63, 63, 63}});
  SetGradient(palette, kSparkFirst, 4, {{63, 63, 63}, {20, 30, 50}});
  SetGradient(palette, kGridFirst, kGridCount, {{6, 1, 15}, {20, 4, 34}, {40, 10, 52}});
  return palette;
}

void DrawBackdrop(Frame& frame) {
  const int fadeEnd = 125;
  for (int y = 0; y <= fadeEnd; ++y) {
    int shade = std::min(kSkyCount - 1, y * kSkyCount / (fadeEnd + 1));
    for (int x = 0; x < kWidth; ++x) frame.Put(x, y, static_cast<uint8_t>(kSkyFirst + shade));
  }
}

// A receding floor grid under the horizon, dim far away and toward the black rows below.
void DrawGrid(Frame& frame) {
  const int floorRows = 125 - kHorizon;
  auto shadeAt = [&](int y) {
    double s = static_cast<double>(y - kHorizon) / floorRows;
    double fadeOut = std::min(1.0, (125 - y) / 12.0);
    return static_cast<uint8_t>(
        kGridFirst + std::clamp(static_cast<int>(s * fadeOut * kGridCount), 0, kGridCount - 1));
  };
  // Cross lines at even steps of depth.
  for (int j = 0; j < 8; ++j) {
    double depth = 1.0 + j * 0.6;
    int y = kHorizon + static_cast<int>(std::lround(floorRows / depth));
    if (y <= kHorizon + 6) break;
    for (int x = 0; x < kWidth; ++x) frame.Put(x, y, shadeAt(y));
  }
  // Lines running to the vanishing point, one per 26 pixels at the nearest row.
  // They start where they stand at least six pixels apart, so the far end does not turn to dust.
  for (int y = kHorizon + 10; y <= 125; ++y) {
    double s = static_cast<double>(y - kHorizon) / floorRows;
    for (int k = -16; k <= 16; ++k) {
      int x = kWidth / 2 + static_cast<int>(std::lround(k * 26 * s * 1.6));
      frame.Put(x, y, shadeAt(y));
    }
  }
}

// Faint stars in the sky above the floor, at fixed places.
void DrawSkyStars(Frame& frame) {
  uint32_t seed = 0x5eed1996u;
  for (int i = 0; i < 70; ++i) {
    seed = seed * 1103515245u + 12345u;
    int x = static_cast<int>((seed >> 8) % kWidth);
    seed = seed * 1103515245u + 12345u;
    int y = 6 + static_cast<int>((seed >> 8) % (kHorizon - 8));
    seed = seed * 1103515245u + 12345u;
    int kind = static_cast<int>((seed >> 8) % 8);
    frame.Put(x, y,
              static_cast<uint8_t>(kind == 0  ? kStarNear
                                   : kind < 3 ? kStarNear + 1
                                              : kStarNear + 2));
  }
}

// A horizontal line in the rotating colours: the ramp runs along it, so the rotation makes it
// stream sideways.
void DrawFlowLine(Frame& frame, int y, int thickness) {
  for (int t = 0; t < thickness; ++t)
    for (int x = 8; x < kWidth - 8; ++x)
      frame.Put(x, y + t, static_cast<uint8_t>(kFlowFirst + ((x / 3) & 7)));
}

// A thin rule that brightens toward its centre, with a diamond in the middle.
void DrawRule(Frame& frame, int y, int halfLength) {
  const int centre = kWidth / 2;
  for (int x = centre - halfLength; x <= centre + halfLength; ++x) {
    int d = std::abs(x - centre);
    int shade = kRuleCount - 1 - d * kRuleCount / (halfLength + 1);
    frame.Put(x, y, static_cast<uint8_t>(kRuleFirst + std::max(0, shade)));
  }
  for (int dy = -4; dy <= 4; ++dy)
    for (int dx = -4; dx <= 4; ++dx) {
      int d = std::abs(dx) + std::abs(dy);
      if (d > 4) continue;
      frame.Put(centre + dx, y + dy,
                static_cast<uint8_t>(d >= 4 ? kVantorOutline : kRuleFirst + 15 - 3 * d));
    }
}

void DrawSparkle(Frame& frame, int cx, int cy, int arm) {
  for (int d = -arm; d <= arm; ++d) {
    int fade = std::min(3, std::abs(d) * 4 / (arm + 1));
    frame.Put(cx + d, cy, static_cast<uint8_t>(kSparkFirst + fade));
    frame.Put(cx, cy + d, static_cast<uint8_t>(kSparkFirst + fade));
  }
  frame.Put(cx - 1, cy - 1, kSparkFirst + 2);
  frame.Put(cx + 1, cy - 1, kSparkFirst + 2);
  frame.Put(cx - 1, cy + 1, kSparkFirst + 2);
  frame.Put(cx + 1, cy + 1, kSparkFirst + 2);
}

bool DrawQuorlax(Frame& frame, const std::string& fontDir) {
  Mask letters;
  if (!FitLettering(fontDir + "/DejaVuSansCondensed-Bold.ttf", "Quorlax Promo", 48, 296, 158, 46, 1,
                    letters))
    return false;
  Mask outline = Grow(letters, 2);
  Mask outer = Grow(letters, 3);
  Mask shadow = Minus(Shift(outer, 3, 3), outer);
  Paint(frame, shadow, [](int, int) { return kQuorShadow; });
  Paint(frame, outer, [](int, int) { return kQuorOuter; });
  Paint(frame, outline, [](int, int) { return kQuorOutline; });
  Paint(frame, letters, [&](int x, int y) {
    if (!letters.At(x - 1, y - 1) || !letters.At(x, y - 1)) return static_cast<uint8_t>(kQuorLight);
    if (!letters.At(x + 1, y + 1) || !letters.At(x, y + 1)) return static_cast<uint8_t>(kQuorShade);
    return static_cast<uint8_t>(kFlowFirst + ((y / 3) & 7));
  });
  return true;
}

bool DrawVantor(Frame& frame, const std::string& fontDir) {
  Mask letters;
  if (!FitLettering(fontDir + "/DejaVuSans-Bold.ttf", "Vantor `96", 50, 280, 158, 106, 2, letters))
    return false;
  Box box = Bounds(letters);
  Mask outline = Grow(letters, 1);
  Mask glow = Grow(letters, 2);
  Mask shadow = Minus(Shift(glow, 4, 4), glow);
  Paint(frame, shadow, [](int, int) { return kVantorShadow; });
  Paint(frame, glow, [](int, int) { return kVantorGlow; });
  Paint(frame, outline, [](int, int) { return kVantorOutline; });
  const int capTop = box.top;
  const int height = box.bottom - box.top + 1;
  Paint(frame, letters, [&](int x, int y) {
    if (!letters.At(x - 1, y - 1)) return static_cast<uint8_t>(kChromeRim);
    int t = (y - capTop) * kChromeCount / height;
    return static_cast<uint8_t>(kChromeFirst + std::clamp(t, 0, kChromeCount - 1));
  });
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) return Fail("usage: gen_picture OUTPUT [FONT_DIR]");
  const std::string fontDir = argc == 3 ? argv[2] : GEN_PICTURE_FONT_DIR;

  Frame frame;
  DrawBackdrop(frame);
  DrawSkyStars(frame);
  DrawGrid(frame);
  DrawFlowLine(frame, 2, 2);
  if (!DrawQuorlax(frame, fontDir)) return Fail("cannot draw the lettering from " + fontDir);
  DrawRule(frame, kHorizon, 150);
  if (!DrawVantor(frame, fontDir)) return Fail("cannot draw the lettering from " + fontDir);
  DrawRule(frame, 119, 120);
  DrawSparkle(frame, 22, 18, 6);
  DrawSparkle(frame, 292, 82, 7);
  DrawSparkle(frame, 214, 40, 4);

  for (int y = 126; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) frame.Put(x, y, kBlack);

  std::vector<uint8_t> file = BuildPcx(frame.pixels, BuildPalette());
  if (!WriteFile(argv[1], file)) return Fail(std::string("cannot write ") + argv[1]);
  return 0;
}
