#include "host/record/framelog.h"

#include <gtest/gtest.h>

#include <algorithm>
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

}  // namespace
