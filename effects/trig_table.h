// The sine and cosine of every whole degree 0..360.
#pragma once

#include <cstdint>

struct TrigEntry {
  double sine, cosine;
};
constexpr int16_t kTrigEntries = 361;

// The table's storage, taken from the pool by the demo sequence.
extern TrigEntry* TrigTable;

double DegToRad(double degrees);
void BuildTrigEntry(int16_t i);
