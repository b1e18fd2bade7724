#include "effects/trig_table.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

class TrigTableFill : public ::testing::Test {
 protected:
  TrigEntry table[kTrigEntries];
  void SetUp() override {
    for (TrigEntry& e : table) e = {99.0, 99.0};
    TrigTable = table;
  }
  void TearDown() override { TrigTable = nullptr; }
};

TEST(TrigDegToRad, EndsAndTheTwoRoundingsInOrder) {
  EXPECT_EQ(DegToRad(0), 0.0);
  EXPECT_NEAR(DegToRad(180), std::numbers::pi, 1e-15);
  EXPECT_NEAR(DegToRad(360), 2 * std::numbers::pi, 1e-15);
  EXPECT_NEAR(DegToRad(-90), -std::numbers::pi / 2, 1e-15);
  // The product by pi is rounded before the division: for some whole degrees
  // that differs in the last bit from one multiplication by pi/180, and the
  // table must be the one built the two-step way.
  int differing = 0;
  for (int i = 0; i <= 360; i++) {
    volatile double product = i * std::numbers::pi;
    EXPECT_EQ(DegToRad(i), product / 180.0) << i;
    if (DegToRad(i) != i * (std::numbers::pi / 180.0)) differing++;
  }
  EXPECT_GT(differing, 0);
}

TEST_F(TrigTableFill, KnownEntriesSineFirst) {
  for (int16_t i = 0; i < kTrigEntries; i++) BuildTrigEntry(i);
  struct Case {
    int16_t degrees;
    double sine, cosine;
  } cases[] = {
      {0, 0, 1},   {30, 0.5, std::sqrt(3.0) / 2},       {90, 1, 0}, {180, 0, -1}, {270, -1, 0},
      {360, 0, 1}, {45, std::sqrt(0.5), std::sqrt(0.5)}};
  for (const Case& c : cases) {
    EXPECT_NEAR(table[c.degrees].sine, c.sine, 1e-15) << c.degrees;
    EXPECT_NEAR(table[c.degrees].cosine, c.cosine, 1e-15) << c.degrees;
  }
  // Values to 17 digits, worked out with 50-digit decimal series: entries
  // with no rounding of their own, each within a few units in the last
  // place of a double of 1 (the argument is itself a rounded double).
  struct Digits {
    int16_t degrees;
    double sine, cosine;
  } digits[] = {
      {1, 0.017452406437283512, 0.99984769515639127},
      {17, 0.29237170472273671, 0.95630475596303544},
      {44, 0.69465837045899725, 0.71933980033865119},
      {89, 0.99984769515639127, 0.017452406437283512},
      {91, 0.99984769515639127, -0.017452406437283512},
      {135, 0.70710678118654757, -0.70710678118654757},
      {181, -0.017452406437283512, -0.99984769515639127},
      {269, -0.99984769515639127, -0.017452406437283512},
      {359, -0.017452406437283512, 0.99984769515639127},
  };
  for (const Digits& d : digits) {
    EXPECT_NEAR(table[d.degrees].sine, d.sine, 1e-15) << d.degrees;
    EXPECT_NEAR(table[d.degrees].cosine, d.cosine, 1e-15) << d.degrees;
  }
  // Every entry against the long double functions of the exact degree.
  for (int16_t i = 0; i < kTrigEntries; i++) {
    long double x = i * std::numbers::pi_v<long double> / 180;
    EXPECT_NEAR(table[i].sine, static_cast<double>(std::sin(x)), 2e-15) << i;
    EXPECT_NEAR(table[i].cosine, static_cast<double>(std::cos(x)), 2e-15) << i;
  }
}

TEST_F(TrigTableFill, OneEntryPerCall) {
  BuildTrigEntry(17);
  for (int16_t i = 0; i < kTrigEntries; i++) {
    if (i == 17) continue;
    EXPECT_EQ(table[i].sine, 99.0) << i;
    EXPECT_EQ(table[i].cosine, 99.0) << i;
  }
  EXPECT_NEAR(table[17].sine, std::sin(17 * std::numbers::pi / 180), 1e-15);
}

}  // namespace
