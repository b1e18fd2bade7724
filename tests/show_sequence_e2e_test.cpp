// The whole show, headless: modes, memory blocks and player calls in the
// show's order, and the way it ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "tests/support/child_process.h"

namespace {

// Keys for a whole show: N at the first question, any key, a key once the
// loading screen has built its table, Esc in the stars.
const char* kShowKeys = "@10:n,@20:x,@2200:space,@2700:esc";

std::vector<std::string> Events(const std::vector<std::string>& trace, const char* const* kinds) {
  std::vector<std::string> out;
  for (const std::string& line : trace) {
    std::string event = line.substr(line.find(' ') + 1);
    for (const char* const* k = kinds; *k; k++) {
      if (event.rfind(*k, 0) == 0) out.push_back(event);
    }
  }
  return out;
}

TEST(ShowSequence, ModesBlocksAndEndInTheShowsOrder) {
  ScratchDir dir;
  ProgramRun run = RunProgram(
      PackedProgram(), {"--headless", "--seed", "1", "--keys", kShowKeys, "--trace", dir / "t"},
      dir.path.string());
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const char* const kinds[] = {"mode", "alloc", "free", "exit", "music", nullptr};
  std::vector<std::string> got = Events(ReadLines(dir / "t"), kinds);
  std::vector<std::string> want = {"mode 13",    "alloc 24800", "alloc 64000", "alloc 65535",
                                   "free 65535", "alloc 1834",  "alloc 5776",  "free 24800",
                                   "free 1834",  "free 64000",  "mode 03",     "exit 0"};
  EXPECT_EQ(got, want);
}

TEST(ShowSequence, NoModuleMeansNoPlayerCallEvenWithACard) {
  ScratchDir dir;
  // Y, then "don't know the settings", then any key; no Quordemo.mod here,
  // nor beside this copy of the program.
  std::filesystem::copy_file(PackedProgram(), dir / "quordemo");
  ProgramRun run = RunProgram(
      dir / "quordemo",
      {"--headless", "--keys", "@10:y,@11:n,@12:x,@2200:space,@2700:esc", "--trace", dir / "t"},
      dir.path.string());
  ASSERT_EQ(run.exitCode, 0) << run.err;
  std::vector<std::string> trace = ReadLines(dir / "t");
  const char* const kinds[] = {"music", "open Quordemo.mod", nullptr};
  EXPECT_EQ(Events(trace, kinds), std::vector<std::string>{"open Quordemo.mod 2"});
}

TEST(ShowSequence, FrameLogHasOneLinePerRetraceOnTheVirtualClock) {
  ScratchDir dir;
  ProgramRun run =
      RunProgram(PackedProgram(), {"--headless", "--keys", kShowKeys, "--frame-log", dir / "f"},
                 dir.path.string());
  ASSERT_EQ(run.exitCode, 0) << run.err;
  std::vector<std::string> lines = ReadLines(dir / "f");
  ASSERT_GT(lines.size(), 2700u);
  for (size_t i = 0; i < lines.size(); i++) {
    std::istringstream in(lines[i]);
    uint32_t n;
    std::string mode, frame, dac;
    int64_t t;
    in >> n >> mode >> frame >> dac >> t;
    ASSERT_EQ(n, i + 1);
    ASSERT_TRUE(mode == "13" || mode == "03");
    ASSERT_EQ(frame.size(), 8u);
    ASSERT_EQ(dac.size(), 8u);
    ASSERT_EQ(t, std::llround((i + 1) * 1e6 / (25175000.0 / (800.0 * 449.0))));
  }
  // The dialog and the text fade are in text mode, the show in mode 13h.
  EXPECT_EQ(lines.front().substr(lines.front().find(' ') + 1, 2), "03");
  EXPECT_EQ(lines.back().substr(lines.back().find(' ') + 1, 2), "13");
}

TEST(ShowSequence, UsedUpScriptEndsTheCtrlBreakWay) {
  ScratchDir dir;
  ProgramRun run = RunProgram(
      PackedProgram(), {"--headless", "--keys", "@10:n", "--trace", dir / "t"}, dir.path.string());
  EXPECT_EQ(run.exitCode, 255);
  EXPECT_NE(run.err.find("key script used up at retrace"), std::string::npos) << run.err;
  std::vector<std::string> trace = ReadLines(dir / "t");
  ASSERT_FALSE(trace.empty());
  EXPECT_EQ(trace.back().substr(trace.back().find(' ') + 1), "exit 255");
}

TEST(ShowSequence, CtrlBreakAfterTheBuildEndsAtTheKeyReadAfterTheFade) {
  ScratchDir dir;
  // The break leaves a keystroke waiting: it starts the loading screen's fade
  // like any key, and the read after the 64 fade steps prints "^C".
  ProgramRun run =
      RunProgram(PackedProgram(),
                 {"--headless", "--keys", "@10:n,@20:x,@2300:ctrl-break", "--trace", dir / "t"},
                 dir.path.string());
  EXPECT_EQ(run.exitCode, 255);
  EXPECT_NE(run.out.find("^C"), std::string::npos) << run.out;
  std::vector<std::string> trace = ReadLines(dir / "t");
  ASSERT_FALSE(trace.empty());
  EXPECT_EQ(trace.back().substr(trace.back().find(' ') + 1), "exit 255");
  uint32_t end = static_cast<uint32_t>(std::stoul(trace.back()));
  EXPECT_GT(end, 2300u + 63 * 6);
  EXPECT_LT(end, 2300u + 65 * 6);
}

TEST(ShowSequence, BadOptionsExitWith2AndNameTheOption) {
  ScratchDir dir;
  struct Case {
    std::vector<std::string> args;
    const char* named;
  } cases[] = {{{"--bogus"}, "--bogus"},
               {{"--seed", "x1"}, "--seed"},
               {{"--scale", "9"}, "--scale"},
               {{"--keys", "@x:esc"}, "@x:esc"},
               {{"--trace"}, "--trace"}};
  for (const Case& c : cases) {
    ProgramRun run = RunProgram(PackedProgram(), c.args, dir.path.string());
    EXPECT_EQ(run.exitCode, 2) << c.named;
    EXPECT_NE(run.err.find(c.named), std::string::npos) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  }
  EXPECT_EQ(RunProgram(PackedProgram(), {"--version"}, dir.path.string()).exitCode, 0);
  EXPECT_EQ(RunProgram(PackedProgram(), {"--help"}, dir.path.string()).exitCode, 0);
}

TEST(ShowSequence, AnOutputThatCannotBeMadeIsOneLineAndExit2BeforeTheShow) {
  ScratchDir dir;
  // (A video's name says its format.)
  std::string nowhere = dir / "no-such-dir/out.mp4";
  for (const char* option :
       {"--trace", "--frame-log", "--record-audio", "--record-video", "--dump-text"}) {
    ProgramRun run = RunProgram(PackedProgram(), {"--headless", "--keys", "n", option, nowhere},
                                dir.path.string());
    EXPECT_EQ(run.exitCode, 2) << option;
    EXPECT_EQ(run.err, "quordemo: cannot write " + nowhere + ": No such file or directory\n")
        << option;
    // Nothing of the dialog was shown.
    EXPECT_EQ(run.out, "") << option;
  }
}

TEST(ShowSequence, ARecordNotWrittenWholeIsOneLineAndExit2AfterTheShow) {
  // The show runs to its end; what could not be kept is named with the
  // reason, and the run does not pass for a good one.
  ScratchDir dir;
  struct Case {
    const char* option;
    std::string file, reason;
  } cases[] = {
      {"--dump-text", "/dev/full", "No space left on device"},
      {"--trace", "/dev/full", "No space left on device"},
      {"--frame-log", "/dev/full", "No space left on device"},
  };
  for (const Case& c : cases) {
    ProgramRun run =
        RunProgram(PackedProgram(),
                   {"--headless", "--keys", "@10:n,@20:x,@2200:space,@2700:esc", c.option, c.file},
                   dir.path.string());
    EXPECT_EQ(run.exitCode, 2) << c.option << " " << c.file;
    EXPECT_EQ(run.err, "quordemo: cannot write " + c.file + ": " + c.reason + "\n") << c.option;
  }
}

TEST(ShowSequence, VersionIsTheProjectVersion) {
  ScratchDir dir;
  ProgramRun run = RunProgram(PackedProgram(), {"--version"}, dir.path.string());
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out, std::string("quordemo ") + QUOR_PROJECT_VERSION + "\n");
}

}  // namespace
