// The seam's two mappings on the retrace clock, against values worked out by
// hand from the clock's definition: 800 x 449 dots at 25.175 MHz make a
// retrace 359200 / 25175000 s = 14368000 / 1007 us (14268.1231 us), and
// 1796 / 125875 s, so that a rate of r samples a second has
// floor(n * r * 1796 / 125875) samples before retrace n.
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/host.h"

namespace {

TEST(RetraceClock, RetraceStartsAreTheExactTimesRounded) {
  struct Case {
    uint32_t n;
    int64_t us;  // n * 14368000 / 1007, to the nearest
  } cases[] = {
      {0, 0},
      {1, 14268},            // 14268.12
      {2, 28536},            // 28536.25
      {4, 57072},            // 57072.49
      {7, 99877},            // 99876.86
      {8, 114145},           // 114144.99
      {70, 998769},          // 998768.62: 70 retraces are just short of a second
      {71, 1013037},         // 1013036.74
      {125875, 1796000000},  // exactly 1796 s
  };
  for (const Case& c : cases) EXPECT_EQ(pc::RetraceStart(c.n), c.us) << c.n;
}

TEST(RetraceClock, TheRetraceBegunAtATimeIsTheLastStartNotAfterIt) {
  struct Case {
    int64_t t;
    uint32_t n;
  } cases[] = {
      {-1, 0},  // before the start
      {0, 0},       {14267, 0},   {14268, 1},           {28535, 1},           {28536, 2},
      {998768, 69}, {998769, 70}, {1795999999, 125874}, {1796000000, 125875},
  };
  for (const Case& c : cases) EXPECT_EQ(pc::LastRetraceBegunAt(c.t), c.n) << c.t;
}

TEST(RetraceClock, SamplesBeforeARetraceAreTheWholeFramesPlayedByThen) {
  struct Case {
    uint32_t n;
    int rate;
    int64_t frames;  // floor(n * rate * 1796 / 125875)
  } cases[] = {
      {0, 44100, 0},
      {1, 11025, 157},                      // 157.31
      {1, 22050, 314},                      // 314.61
      {2, 22050, 629},                      // 629.22: the second retrace has 315
      {70, 22050, 22022},                   // 22022.85
      {71, 44100, 44674},                   // 44674.92
      {125875, 1, 1796},                    // 1796 s, exactly
      {125875, 44100, 79203600},            // 1796 s at 44.1 kHz, exactly
      {4294967295u, 44100, 2702497490734},  // the last retrace a count holds, no overflow
  };
  for (const Case& c : cases)
    EXPECT_EQ(pc::SamplesBefore(c.n, c.rate), c.frames) << c.n << " " << c.rate;
}

}  // namespace
