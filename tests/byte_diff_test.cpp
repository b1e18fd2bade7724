#include "host/window/byte_diff.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>

namespace {

// Byte by byte: the mask the functions must give.
uint32_t Expected(const uint8_t* a, const uint8_t* b) {
  uint32_t mask = 0;
  for (int i = 0; i < 16; i++) mask |= a[i] != b[i] ? 1u << i : 0u;
  return mask;
}

TEST(DifferingBytes, EachByteGetsItsOwnBit) {
  // Differences that a word-at-a-time trick gets wrong: only the top bit, only
  // the low bits, a byte of all ones next to one that stays, neighbours that
  // differ, and every byte.
  struct Case {
    const char* what;
    uint8_t a, b;
    uint32_t which;
  } cases[] = {{"none", 0x12, 0x12, 0},
               {"the first", 0x00, 0x01, 0x0001},
               {"the last", 0x00, 0x80, 0x8000},
               {"top bit only", 0x00, 0x80, 0x0101},
               {"low bits only", 0x80, 0x81, 0x0180},
               {"all bits", 0x00, 0xFF, 0x4002},
               {"0x7F against 0xFF", 0x7F, 0xFF, 0x00FF},
               {"alternate", 0x10, 0x20, 0x5555},
               {"each word's edges", 0xFE, 0x7F, 0x8181},
               {"all", 0x01, 0x02, 0xFFFF}};
  for (const Case& c : cases) {
    uint8_t a[16], b[16];
    for (int i = 0; i < 16; i++) {
      a[i] = c.a;
      b[i] = (c.which >> i & 1) ? c.b : c.a;
    }
    EXPECT_EQ(host::DifferingBytes16Portable(a, b), c.which) << c.what;
    EXPECT_EQ(host::DifferingBytes16(a, b), c.which) << c.what;
  }
}

TEST(DifferingBytes, RandomRowsAgreeWithByteByByte) {
  std::mt19937 rng(7);
  uint8_t row[64], other[64];
  for (int round = 0; round < 2000; round++) {
    for (int i = 0; i < 64; i++) {
      row[i] = static_cast<uint8_t>(rng());
      // Most bytes the same, as in a frame; some off by a bit.
      const unsigned r = rng() % 8;
      other[i] = r == 0   ? static_cast<uint8_t>(rng())
                 : r == 1 ? static_cast<uint8_t>(row[i] ^ (1u << rng() % 8))
                          : row[i];
    }
    // Unaligned places too.
    const int at = static_cast<int>(rng() % 48);
    const uint32_t want = Expected(row + at, other + at);
    ASSERT_EQ(host::DifferingBytes16Portable(row + at, other + at), want) << round;
    ASSERT_EQ(host::DifferingBytes16(row + at, other + at), want) << round;
  }
}

}  // namespace
