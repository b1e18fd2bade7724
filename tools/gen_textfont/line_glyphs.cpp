#include "line_glyphs.h"

#include <algorithm>

namespace {

constexpr int kWidth = 8, kHeight = 16;

struct Span {
  int first, last;  // inclusive
};

// Where the lines run, as the VGA's own character set has them: a single line is one scan line
// (7) across and two columns (3..4) down; a double line is two strokes with one pixel between,
// scan lines 5 and 7 across and columns 2..3 and 5..6 down. Lines meet those of the cells
// around them through the same rows and columns.
constexpr Span kColumnsOf[3] = {{0, -1}, {3, 4}, {2, 6}};  // none, single, double (outer)
constexpr Span kLinesOf[3] = {{0, -1}, {7, 7}, {5, 7}};
constexpr Span kColumnGap = {4, 4}, kLineGap = {6, 6};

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
  // Even scan lines get one byte, odd ones the other (bit 7 the leftmost column).
  void Rows(uint8_t even, uint8_t odd) {
    for (int y = 0; y < kHeight; y++) lines_[y] = y % 2 ? odd : even;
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

  // How far a gap reaches into the middle: through a double line's gap, up to a single line that
  // runs through the cell. A single line that comes from one side only onto a double line
  // running through stops at the near stroke: the gap runs on across it.
  const Span wholeWidth = {0, kWidth - 1}, wholeHeight = {0, kHeight - 1};
  const Span beforeSingleColumn = {kColumnsOf[1].last + 1, kColumnsOf[1].first - 1};
  const Span beforeSingleLine = {kLinesOf[1].last + 1, kLinesOf[1].first - 1};
  const bool doubleAcross = a.left == 2 && a.right == 2, doubleDown = a.up == 2 && a.down == 2;
  const Span gapColumns = across == 2                     ? kColumnGap
                          : across == 1 && !doubleAcross  ? beforeSingleColumn
                          : across == 1 && a.up && a.down ? beforeSingleColumn
                          : across == 1                   ? wholeWidth
                                                          : Span{kWidth, -1};
  const Span gapLines = along == 2                        ? kLineGap
                        : along == 1 && !doubleDown       ? beforeSingleLine
                        : along == 1 && a.left && a.right ? beforeSingleLine
                        : along == 1                      ? wholeHeight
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
    case 0x2584:  // lower half: the VGA splits the cell after scan line 6
      grid.Fill({0, 7}, {7, 15});
      return true;
    case 0x2580:  // upper half
      grid.Fill({0, 7}, {0, 6});
      return true;
    case 0x258C:  // left half: four of the nine columns, as the ninth stays blank
      grid.Fill({0, 3}, {0, 15});
      return true;
    case 0x2590:  // right half: five of nine with the ninth column
      grid.Fill({4, 7}, {0, 15});
      return true;
    // The shades in the VGA's phase, even scan lines first: light one pixel in four, medium
    // every other pixel, dark three in four.
    case 0x2591:
      grid.Rows(0x11, 0x44);
      return true;
    case 0x2592:
      grid.Rows(0x55, 0xAA);
      return true;
    case 0x2593:
      grid.Rows(0xDD, 0x77);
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
