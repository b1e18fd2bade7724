// Where the program finds its music: the current directory, beside the
// program, ../share/quordemo from the program's directory, then the installed
// data directory; and what a headless run says when it finds none.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/child_process.h"

namespace {

namespace fs = std::filesystem;

// A card the program finds itself, any key, a key once the table is built,
// Esc in the stars.
const char* kShowWithCard = "@10:y,@11:n,@12:x,@2200:space,@2700:esc";

std::string Module() {
  return std::string(QUOR_SOURCE_DIR) + "/data/Quordemo.mod";
}

std::vector<std::string> Matching(const std::vector<std::string>& lines, const std::string& what) {
  std::vector<std::string> out;
  for (const std::string& line : lines) {
    std::string event = line.substr(line.find(' ') + 1);
    if (event.rfind(what, 0) == 0) out.push_back(event);
  }
  return out;
}

struct Layout {
  const char* name;
  std::vector<const char*> modules;  // where copies of the module lie, under the root
  const char* found;                 // what the trace says; "" when it is not found
};

class DataSearch : public testing::TestWithParam<Layout> {};

// The program is root/bin/quordemo and runs in root/elsewhere.
TEST_P(DataSearch, TheModuleIsFoundWhereTheUserPutIt) {
  if (!fs::exists(Module())) GTEST_SKIP() << "data/Quordemo.mod not made yet";
  if (fs::exists(std::string(QUOR_INSTALLED_DATA_DIR) + "/Quordemo.mod")) {
    GTEST_SKIP() << "a module is installed in " << QUOR_INSTALLED_DATA_DIR;
  }
  const Layout& layout = GetParam();
  ScratchDir root;
  for (const char* dir : {"bin", "elsewhere", "share/quordemo"}) fs::create_directories(root / dir);
  fs::copy_file(PackedProgram(), root / "bin/quordemo");
  for (const char* at : layout.modules) fs::copy_file(Module(), root / at);
  ProgramRun run = RunProgram(root / "bin/quordemo",
                              {"--headless", "--keys", kShowWithCard, "--trace", root / "t"},
                              root / "elsewhere");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  std::vector<std::string> trace = ReadLines(root / "t");
  std::vector<std::string> opens = Matching(trace, "open Quordemo.mod");
  std::vector<std::string> starts = Matching(trace, "music StartPlaying");
  if (*layout.found) {
    std::string found = layout.found;
    if (found != "ok") found = "ok " + (root / layout.found);
    EXPECT_EQ(opens, std::vector<std::string>{"open Quordemo.mod " + found});
    EXPECT_EQ(starts.size(), 1u);
    EXPECT_EQ(run.err, "");
  } else {
    EXPECT_EQ(opens, std::vector<std::string>{"open Quordemo.mod 2"});
    EXPECT_TRUE(starts.empty());
    EXPECT_EQ(run.err, "quordemo: no music: Quordemo.mod is not in the current directory, " +
                           (root / "bin") + ", " + (root / "share/quordemo") + " or " +
                           QUOR_INSTALLED_DATA_DIR + "\n");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, DataSearch,
    testing::Values(
        Layout{"InTheCurrentDirectory", {"elsewhere/Quordemo.mod"}, "ok"},
        Layout{"BesideTheProgram", {"bin/Quordemo.mod"}, "bin/Quordemo.mod"},
        Layout{"InShareBesideBin", {"share/quordemo/Quordemo.mod"}, "share/quordemo/Quordemo.mod"},
        // The current directory first, as the show has always looked.
        Layout{"CurrentDirectoryBeforeTheOthers",
               {"elsewhere/Quordemo.mod", "bin/Quordemo.mod", "share/quordemo/Quordemo.mod"},
               "ok"},
        Layout{"BesideTheProgramBeforeShare",
               {"bin/Quordemo.mod", "share/quordemo/Quordemo.mod"},
               "bin/Quordemo.mod"},
        Layout{"Nowhere", {}, ""}),
    [](const testing::TestParamInfo<Layout>& info) { return std::string(info.param.name); });

}  // namespace
