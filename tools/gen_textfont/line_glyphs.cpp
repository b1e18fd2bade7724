#include "line_glyphs.h"

#include <algorithm>

namespace {

constexpr int kWidth = 8, kHeight = 16;

struct Span {
  int first, last;  // inclusive
};

// Where the lines run. A single line is two pixels wide and two scan lines high, through the
// middle of the cell; a double line is two such lines with a gap of two between them. The
// middle is column 3..4 and scan lines 7..8, so lines meet those of the cells around them.
constexpr Span kColumnsOf[3] = {{0, -1}, {3, 4}, {1, 6}};  // none, single, double (outer)
constexpr Span kLinesOf[3] = {{0, -1}, {7, 8}, {5, 10}};
constexpr Span kColumnGap = {3, 4}, kLineGap = {7, 8};

// The arms of a box character from the middle of its cell: 0 none, 1 single, 2 double.
struct Arms {
  char16_t u;
  int up, down, left, right;
};

constexpr Arms kBoxes[] = {
    {0x2500, 0, 0, 1, 1}, {0x2502, 1, 1, 0, 0}, {0x250C, 0, 1, 0, 1}, {0x2510, 0, 1, 1, 0},
    {0x2514, 1, 0, 0, 1}, {0x2518, 1, 0, 1, 0}, {0x251C, 1, 1, 0, 1}, {0x2524, 1, 1, 1, 0},
    {0x252C, 0, 1, 1, 1}, {0x2534, 1, 0, 1, 1}, {0x253C, 1, 1, 1, 1}, {0x2550, 0, 0, 2, 2},
    {0x2551, 2, 2, 0, 0}, {0x2552, 0, 1, 0, 2}, {0x2553, 0, 2, 0, 1}, {0x2554, 0, 2, 0, 2},
    {0x2555, 0, 1, 2, 0}, {0x2556, 0, 2, 1, 0}, {0x2557, 0, 2, 2, 0}, {0x2558, 1, 0, 0, 2},
    {0x2559, 2, 0, 0, 1}, {0x255A, 2, 0, 0, 2}, {0x255B, 1, 0, 2, 0}, {0x255C, 2, 0, 1, 0},
    {0x255D, 2, 0, 2, 0}, {0x255E, 1, 1, 0, 2}, {0x255F, 2, 2, 0, 1}, {0x2560, 2, 2, 0, 2},
    {0x2561, 1, 1, 2, 0}, {0x2562, 2, 2, 1, 0}, {0x2563, 2, 2, 2, 0}, {0x2564, 0, 1, 2, 2},
    {0x2565, 0, 2, 1, 1}, {0x2566, 0, 2, 2, 2}, {0x2567, 1, 0, 2, 2}, {0x2568, 2, 0, 1, 1},
    {0x2569, 2, 0, 2, 2}, {0x256A, 1, 1, 2, 2}, {0x256B, 2, 2, 1, 1}, {0x256C, 2, 2, 2, 2},
};

class Grid {
 public:
  explicit Grid(uint8_t* lines) : lines_(lines) { std::fill(lines, lines + kHeight, 0); }
  void Fill(Span columns, Span rows, bool on = true) {
    for (int y = std::max(rows.first, 0); y <= std::min(rows.last, kHeight - 1); y++) {
      for (int x = std::max(columns.first, 0); x <= std::min(columns.last, kWidth - 1); x++) {
        uint8_t bit = static_cast<uint8_t>(0x80 >> x);
        lines_[y] = on ? lines_[y] | bit : lines_[y] & ~bit;
      }
    }
  }
  template <typename Pixel>
  void Pattern(Pixel pixel) {
    for (int y = 0; y < kHeight; y++)
      for (int x = 0; x < kWidth; x++)
        if (pixel(x, y)) Fill({x, x}, {y, y});
  }

 private:
  uint8_t* lines_;
};

// Each arm runs from the cell's edge across the middle taken by the lines it meets; a double arm
// is its outer band with the gap cut out. The gap runs into the gap of a double line it meets,
// and stops at a single line, so that corners and crossings come out as their shapes.
void DrawBox(const Arms& a, Grid& grid) {
  const int across = std::max(a.up, a.down), along = std::max(a.left, a.right);
  const Span middleColumns = across ? kColumnsOf[across] : Span{0, kWidth - 1};
  const Span middleLines = along ? kLinesOf[along] : Span{0, kHeight - 1};
  if (a.left) grid.Fill({0, middleColumns.last}, kLinesOf[a.left]);
  if (a.right) grid.Fill({middleColumns.first, kWidth - 1}, kLinesOf[a.right]);
  if (a.up) grid.Fill(kColumnsOf[a.up], {0, middleLines.last});
  if (a.down) grid.Fill(kColumnsOf[a.down], {middleLines.first, kHeight - 1});

  // How far a gap reaches into the middle: through a double line's gap, up to a single line.
  const Span gapColumns = across == 2   ? kColumnGap
                          : across == 1 ? Span{kColumnsOf[1].last + 1, kColumnsOf[1].first - 1}
                                        : Span{kWidth, -1};
  const Span gapLines = along == 2   ? kLineGap
                        : along == 1 ? Span{kLinesOf[1].last + 1, kLinesOf[1].first - 1}
                                     : Span{kHeight, -1};
  if (a.left == 2) grid.Fill({0, across ? gapColumns.last : kWidth - 1}, kLineGap, false);
  if (a.right == 2) grid.Fill({across ? gapColumns.first : 0, kWidth - 1}, kLineGap, false);
  if (a.up == 2) grid.Fill(kColumnGap, {0, along ? gapLines.last : kHeight - 1}, false);
  if (a.down == 2) grid.Fill(kColumnGap, {along ? gapLines.first : 0, kHeight - 1}, false);
}

}  // namespace

bool DrawLineGlyph(char16_t u, uint8_t* lines) {
  for (const Arms& a : kBoxes) {
    if (a.u == u) {
      Grid grid(lines);
      DrawBox(a, grid);
      return true;
    }
  }
  Grid grid(lines);
  switch (u) {
    case 0x2588:  // full block
      grid.Fill({0, 7}, {0, 15});
      return true;
    case 0x2584:  // lower half
      grid.Fill({0, 7}, {8, 15});
      return true;
    case 0x2580:  // upper half
      grid.Fill({0, 7}, {0, 7});
      return true;
    case 0x258C:  // left half: four of the nine columns, as the ninth stays blank
      grid.Fill({0, 3}, {0, 15});
      return true;
    case 0x2590:  // right half: five of nine with the ninth column
      grid.Fill({4, 7}, {0, 15});
      return true;
    case 0x2591:  // light shade: one pixel in four
      grid.Pattern([](int x, int y) { return (x + 2 * (y & 1)) % 4 == 1; });
      return true;
    case 0x2592:  // medium shade: every other pixel
      grid.Pattern([](int x, int y) { return (x + y) % 2 == 0; });
      return true;
    case 0x2593:  // dark shade: three pixels in four
      grid.Pattern([](int x, int y) { return (x + 2 * (y & 1)) % 4 != 3; });
      return true;
    case 0x25A0:  // black square, in the middle of the cell
      grid.Fill({1, 6}, {4, 11});
      return true;
    case 0x25AC:  // black rectangle, on the lower half
      grid.Fill({0, 7}, {9, 12});
      return true;
    case 0x2320:  // top half of an integral: joins the bottom half in the cell below
      grid.Fill({3, 4}, {3, 15});
      grid.Fill({5, 6}, {1, 2});
      grid.Fill({4, 4}, {2, 2});
      return true;
    case 0x2321:  // bottom half of an integral
      grid.Fill({3, 4}, {0, 12});
      grid.Fill({1, 2}, {13, 14});
      grid.Fill({3, 3}, {13, 13});
      return true;
    default:
      return false;
  }
}
