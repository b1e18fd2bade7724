// Turns a text screen into the crunched screen stream and back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/endscreen/screen_source.h"

struct CrunchStats {
  int foregroundCodes = 0;
  int backgroundCodes = 0;
  int newRows = 0;
  int blankRuns = 0;
  int characterRuns = 0;
  int blinkToggles = 0;
  int characters = 0;
  int noOps = 0;
  std::vector<int> foregroundsUsed;  // distinct codes 0..15, ascending
  std::vector<int> backgroundsUsed;  // distinct codes 16..23, ascending
};

// Encodes every row in turn, each ending with a new-row code. The cells of a
// row written must come before its unwritten ones (the stream cannot skip a
// cell inside a row); on failure returns false and sets error.
bool EncodeCrunchedScreen(const ScreenCells& cells, std::vector<uint8_t>& stream,
                          std::string& error);

// Decodes a stream with DrawCrunchedScreen; cells it does not write stay
// marked unwritten.
ScreenCells DecodeCrunchedScreen(const std::vector<uint8_t>& stream);

CrunchStats CountCrunchCodes(const std::vector<uint8_t>& stream);
