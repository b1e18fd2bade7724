#include "effects/trig_table.h"

#include <cmath>
#include <numbers>

TrigEntry* TrigTable = nullptr;

double DegToRad(double degrees) {
  // The product by pi first, then the division by 180: two roundings, as the
  // table was always computed, not one multiplication by pi/180.
  double product = degrees * std::numbers::pi;
  return product / 180.0;
}

void BuildTrigEntry(int16_t i) {
  double d = DegToRad(static_cast<double>(i));
  TrigTable[i].sine = std::sin(d);
  TrigTable[i].cosine = std::cos(d);
}
