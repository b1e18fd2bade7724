// The editable source of a text screen: a text layer in UTF-8 (code page 437
// characters), an attribute layer of one legend letter per cell, and the
// legend that gives each letter its attribute byte. The format is described
// at the top of data/endscreen.txt.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

constexpr int kScreenColumns = 80;
constexpr int kScreenRows = 25;
constexpr char kUntouchedMark = '.';

struct ScreenCell {
  bool written = false;
  uint8_t character = ' ';
  uint8_t attribute = 0;
};

using ScreenCells = std::array<std::array<ScreenCell, kScreenColumns>, kScreenRows>;

struct ScreenSource {
  // Everything before the "[text]" line, kept verbatim: the header comment
  // and the [colours] legend.
  std::string preamble;
  std::map<char, uint8_t> legend;
  ScreenCells cells;
};

// Parses a source; on failure returns false and sets error.
bool ParseScreenSource(const std::string& text, ScreenSource& source, std::string& error);

// Writes a source in its canonical form. The preamble and legend of `source`
// are kept; attributes missing from the legend get new letters, appended to it.
std::string WriteScreenSource(ScreenSource source);

// A preamble for screens decoded without a source to take it from.
std::string DefaultPreamble();
