#include "host/record/framelog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/scratch_dir.h"

namespace {

constexpr int kRetracesASecond = 70;

// Retrace n of a frame that changes at every retrace, seen n milliseconds in.
void LogRetrace(uint32_t n) {
  static uint8_t frame[pc::kFrameBytes], text[pc::kTextPageBytes], dac[pc::kDacBytes];
  frame[n % pc::kFrameBytes] = static_cast<uint8_t>(n);
  framelog::Retrace({pc::kGraphicsMode, frame, text, dac, n, int64_t{n} * 1000});
}

bool StartsWith(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

TEST(FrameLog, EveryLineReachesTheFileWithinASecondOfRetracesAndWhole) {
  // A reader of the file (the window benchmark, a test watching a run) sees
  // the run go on: at any moment the file is the log so far but for at most
  // a second's lines, and never ends inside a line.
  ScratchDir dir;
  std::string path = dir / "frames";
  ASSERT_TRUE(framelog::Open(path));
  std::vector<std::string> seen;
  for (uint32_t n = 1; n <= 3 * kRetracesASecond + 5; n++) {
    LogRetrace(n);
    seen.push_back(ReadFileText(path));
  }
  ASSERT_TRUE(framelog::Close());
  const std::string whole = ReadFileText(path);
  std::vector<std::string> lines = ReadLines(path);
  ASSERT_EQ(lines.size(), seen.size());
  for (size_t i = 0; i < lines.size(); i++) {
    EXPECT_TRUE(StartsWith(lines[i], std::to_string(i + 1) + " 13 ")) << lines[i];
  }
  for (size_t k = 0; k < seen.size(); k++) {
    SCOPED_TRACE("after retrace " + std::to_string(k + 1));
    const std::string& part = seen[k];
    ASSERT_TRUE(StartsWith(whole, part));
    if (!part.empty()) {
      EXPECT_EQ(part.back(), '\n');
    }
    auto held =
        static_cast<int>(k + 1) - static_cast<int>(std::count(part.begin(), part.end(), '\n'));
    EXPECT_LT(held, kRetracesASecond);
  }
}

TEST(FrameLog, ADyingProcessWritesTheLinesHeldOnce) {
  // What a crash's handler writes: the whole lines not yet in the file, and
  // not again when the log is closed after all.
  ScratchDir dir;
  std::string path = dir / "frames";
  ASSERT_TRUE(framelog::Open(path));
  for (uint32_t n = 1; n <= 10; n++) LogRetrace(n);
  framelog::FlushFromSignal();
  EXPECT_EQ(ReadLines(path).size(), 10u);
  LogRetrace(11);
  ASSERT_TRUE(framelog::Close());
  std::vector<std::string> lines = ReadLines(path);
  ASSERT_EQ(lines.size(), 11u);
  EXPECT_TRUE(StartsWith(lines[10], "11 13 ")) << lines[10];
}

TEST(FrameLog, ALineIsTheRetraceTheModeTheCrcsOfFrameOrTextAndDacAndTheTime) {
  // The CRCs are zlib's CRC-32, as Python's zlib.crc32 gives them; the
  // golden logs of the tests compare lines of this form.
  static uint8_t zeros[pc::kFrameBytes], frame[pc::kFrameBytes], dac[pc::kDacBytes];
  frame[0] = 1;
  frame[pc::kFrameBytes - 1] = 0xFF;
  for (int i = 0; i < pc::kDacBytes; i++) dac[i] = static_cast<uint8_t>(i);
  struct Case {
    pc::Snapshot snap;
    const char* line;
  } cases[] = {
      {{pc::kGraphicsMode, zeros, zeros, zeros, 0, 0}, "0 13 7dc291ab f5a0f415 0"},
      {{pc::kGraphicsMode, frame, zeros, dac, 12345, 176143}, "12345 13 a112bb5e b0c0df2a 176143"},
      // Text mode: the CRC of the text page, not of the frame.
      {{pc::kTextMode, frame, zeros, zeros, 7, 99}, "7 03 3a8b93be f5a0f415 99"},
      // The widest numbers still make one line.
      {{pc::kGraphicsMode, zeros, zeros, zeros, 4294967295u, INT64_MAX},
       "4294967295 13 7dc291ab f5a0f415 9223372036854775807"},
  };
  ScratchDir dir;
  std::string path = dir / "frames";
  ASSERT_TRUE(framelog::Open(path));
  for (const Case& c : cases) framelog::Retrace(c.snap);
  ASSERT_TRUE(framelog::Close());
  std::vector<std::string> lines = ReadLines(path);
  ASSERT_EQ(lines.size(), std::size(cases));
  for (size_t i = 0; i < lines.size(); i++) EXPECT_EQ(lines[i], cases[i].line);
}

}  // namespace
