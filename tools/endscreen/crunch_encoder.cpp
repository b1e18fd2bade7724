/*
 * Packs a text screen into a byte stream of colour codes, runs and plain characters, and unpacks
 * or tallies such a stream. The encoder walks the rows from the top, splits each into runs of
 * equal cells, and puts out any colour change before the run it applies to. The current attribute
 * lives across runs and rows, so codes appear only where something changes. Decoding runs the real
 * drawing routine and compares its results.
 */
#include "tools/endscreen/crunch_encoder.h"

#include <algorithm>
#include <array>
#include <set>

#include "resources/crunched_screen.h"

namespace {

// Longest run one code can draw.
constexpr int kMaxRun = 256;

// Foreground (low four bits), background (bits 4 to 6) and blink (bit 7) have separate codes, and
// only the parts that differ are sent. Going from 00 to 9E gives 0E, kCrunchedBackground + 1 and a
// blink code. Blink is a toggle, so `current` must match what the stream has set so far.
void SwitchAttribute(std::vector<uint8_t>& stream, uint8_t& current, uint8_t wanted) {
  if ((current & 0x0F) != (wanted & 0x0F)) stream.push_back(wanted & 0x0F);
  if ((current & 0x70) != (wanted & 0x70)) {
    stream.push_back(static_cast<uint8_t>(kCrunchedBackground + ((wanted >> 4) & 0x07)));
  }
  if ((current & 0x80) != (wanted & 0x80)) stream.push_back(kCrunchedBlink);
  current = wanted;
}

// A run of `count` equal cells: a run code where it is shorter than the
// characters themselves (blanks from 3, others from 4); characters below 32
// can only be drawn by a run code.
void EmitRun(std::vector<uint8_t>& stream, uint8_t character, int count) {
  while (count > 0) {
    int part = std::min(count, kMaxRun);
    count -= part;
    if (character == ' ' && part >= 3) {
      stream.push_back(kCrunchedBlankRun);
      // Lengths are stored less one, so that a run of 256 fits a byte as 255.
      stream.push_back(static_cast<uint8_t>(part - 1));
    } else if (character < kCrunchedFirstChar || part >= 4) {
      // This form takes three bytes whatever the length, so three ordinary characters gain nothing
      // from it.
      stream.push_back(kCrunchedCharRun);
      stream.push_back(static_cast<uint8_t>(part - 1));
      stream.push_back(character);
    } else {
      stream.insert(stream.end(), part, character);
    }
  }
}

}  // namespace

bool EncodeCrunchedScreen(const ScreenCells& cells, std::vector<uint8_t>& stream,
                          std::string& error) {
  // Cleared first, so old contents never mix in; after a failure it may still hold the rows
  // encoded before the bad one.
  stream.clear();
  uint8_t attribute = 0;
  for (int row = 0; row < kScreenRows; ++row) {
    const auto& line = cells[row];
    int written = 0;
    while (written < kScreenColumns && line[written].written) ++written;
    // Only a tail of the row may be unwritten. Rows and columns in the message count from 0.
    for (int column = written; column < kScreenColumns; ++column) {
      if (line[column].written) {
        error = "row " + std::to_string(row) + ", column " + std::to_string(column) +
                ": written after an unwritten cell of the same row";
        return false;
      }
    }
    int column = 0;
    while (column < written) {
      const ScreenCell& first = line[column];
      int end = column + 1;
      while (end < written && line[end].character == first.character &&
             line[end].attribute == first.attribute) {
        ++end;
      }
      SwitchAttribute(stream, attribute, first.attribute);
      EmitRun(stream, first.character, end - column);
      column = end;
    }
    // An entirely unwritten row still gets its code, or the rows below would move up.
    stream.push_back(kCrunchedNewRow);
  }
  if (stream.size() > 0xFFFF) {
    error = "the stream is longer than 65535 bytes";
    return false;
  }
  return true;
}

ScreenCells DecodeCrunchedScreen(const std::vector<uint8_t>& stream) {
  // Drawn onto two pages filled differently: a cell the stream writes comes
  // out the same on both, an unwritten one keeps the two fills.
  std::array<uint8_t, kCrunchedPageBytes> low;
  std::array<uint8_t, kCrunchedPageBytes> high;
  low.fill(0x00);
  high.fill(0xFF);
  // Clamped before the cast, since a size of 65536 would otherwise wrap to 0 and draw nothing.
  auto length = static_cast<uint16_t>(std::min<size_t>(stream.size(), 0xFFFF));
  DrawCrunchedScreen(stream.data(), low.data(), length);
  DrawCrunchedScreen(stream.data(), high.data(), length);
  ScreenCells cells;
  for (int row = 0; row < kScreenRows; ++row) {
    for (int column = 0; column < kScreenColumns; ++column) {
      size_t at = static_cast<size_t>(row) * kCrunchedRowBytes + column * 2;
      ScreenCell& cell = cells[row][column];
      // An untouched cell reads 00 on one page and FF on the other, so it can't be mistaken for a
      // written one, whatever its value.
      cell.written = low[at] == high[at] && low[at + 1] == high[at + 1];
      if (cell.written) {
        cell.character = low[at];
        cell.attribute = low[at + 1];
      }
    }
  }
  return cells;
}

// Tests the code ranges in ascending order and steps over the operands of runs, so that a length
// or a drawn character isn't counted as a code. A run cut off at the end of the stream is still
// counted; the index then passes the size and the loop ends.
CrunchStats CountCrunchCodes(const std::vector<uint8_t>& stream) {
  CrunchStats stats;
  std::set<int> foregrounds;
  std::set<int> backgrounds;
  size_t i = 0;
  while (i < stream.size()) {
    uint8_t b = stream[i++];
    if (b >= kCrunchedFirstChar) {
      ++stats.characters;
    } else if (b < kCrunchedBackground) {
      ++stats.foregroundCodes;
      foregrounds.insert(b);
    } else if (b < kCrunchedNewRow) {
      ++stats.backgroundCodes;
      backgrounds.insert(b);
    } else if (b == kCrunchedNewRow) {
      ++stats.newRows;
    } else if (b == kCrunchedBlankRun) {
      ++stats.blankRuns;
      i += 1;
    } else if (b == kCrunchedCharRun) {
      ++stats.characterRuns;
      i += 2;
    } else if (b == kCrunchedBlink) {
      ++stats.blinkToggles;
    } else {
      ++stats.noOps;
    }
  }
  // The sets drop duplicates and keep their order, which gives the ascending lists.
  stats.foregroundsUsed.assign(foregrounds.begin(), foregrounds.end());
  stats.backgroundsUsed.assign(backgrounds.begin(), backgrounds.end());
  return stats;
}
