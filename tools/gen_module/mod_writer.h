// The 31-instrument, 4-channel Protracker module format ("M.K."): song header, order table,
// patterns of 64 rows and 8-bit signed sample data.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

constexpr int kChannels = 4;
constexpr int kRows = 64;
constexpr int kMaxInstruments = 31;

// One cell of a pattern: an instrument (1..31, 0 none), a note period (0 none) and an effect.
struct Cell {
  int instrument = 0;
  int period = 0;
  int effect = 0;
  int param = 0;
};

struct Pattern {
  std::array<std::array<Cell, kChannels>, kRows> rows{};
};

struct Instrument {
  std::string name;
  std::vector<int8_t> data;  // even length
  int volume = 64;           // 0..64
  int loopStart = 0;         // in samples, even; loopLength 0 means a one-shot
  int loopLength = 0;        // in samples, even
};

struct Module {
  std::string title;
  std::vector<Instrument> instruments;  // instrument i + 1
  std::vector<Pattern> patterns;
  std::vector<int> order;  // song positions
  int restart = 0;         // the position the song goes on from after its end
};

// The periods of the three octaves C-1..B-3 at finetune 0; note 12 is C-2, period 428.
int PeriodOf(int note);

// The module file. Fails (empty result) when a field does not fit the format.
std::vector<uint8_t> BuildModule(const Module& module, std::string& error);
