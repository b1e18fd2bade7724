// How big each source pixel comes out on the screen, measured from a picture
// of alternating black and white source rows (or columns): along one line of
// screen pixels, each source pixel's pure run, the blended pixels between
// runs, and how much of the line each white source pixel covers (a blended
// pixel counts for its share of white).
#pragma once

#include <cstdint>
#include <vector>

struct PixelSizes {
  std::vector<int> runs;           // pure lengths, in order
  std::vector<int> blendsBetween;  // mixed pixels between run i and i + 1
  std::vector<double> cover;       // white runs: run + white shares of both edges
};

// `line` holds the screen values along the line, 0 black .. 255 white.
inline PixelSizes MeasurePixelSizes(const std::vector<int>& line) {
  PixelSizes m;
  size_t i = 0, n = line.size();
  double before = 0;  // white share of the blended pixels before this run
  while (i < n) {
    if (line[i] != 0 && line[i] != 255) {
      i++;
      continue;
    }
    int value = line[i];
    size_t start = i;
    while (i < n && line[i] == value) i++;
    m.runs.push_back(static_cast<int>(i - start));
    size_t mixed = i;
    double share = 0;
    while (mixed < n && line[mixed] != 0 && line[mixed] != 255) share += line[mixed++] / 255.0;
    if (mixed < n) m.blendsBetween.push_back(static_cast<int>(mixed - i));
    // A white run owns the white of the mixed pixels on both sides.
    if (value == 255) m.cover.push_back(static_cast<double>(i - start) + before + share);
    before = share;
    i = mixed;
  }
  return m;
}
