// The exit codes --help and the manual page name are the program's: for every
// row of the exit table, a run that should end with that code does.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "host/usage_tables.h"
#include "tests/support/child_process.h"

namespace {

namespace fs = std::filesystem;

const char* kShow = "n,x,@2600:space,@4000:esc";

struct CodeRun {
  const char* what;
  std::vector<std::string> args;
  // Prepares the run's directory: the bare program and the loose data files
  // in it; null for the packed program as it is.
  std::function<void(const std::string& dir)> loose = nullptr;
  bool display = true;  // false: no DISPLAY, no way to a window
};

// The bare program with the data files beside it, `spoil` done to one.
std::function<void(const std::string&)> Loose(
    const char* name, const std::function<void(const std::string&)>& spoil) {
  return [name, spoil](const std::string& dir) {
    fs::copy_file(QUOR_BARE_PROGRAM, dir + "/quordemo");
    chmod((dir + "/quordemo").c_str(), 0755);
    for (const char* file : {"QUORDEMO.FNT", "QUORDEMO.PCX", "QUORDEMO.TXT"}) {
      fs::copy_file(std::string(QUOR_SOURCE_DIR) + "/data/" + file, dir + "/" + file);
    }
    fs::remove(dir + "/" + name);
    spoil(dir + "/" + name);
  };
}

TEST(ExitCodes, EveryCodeTheTableNamesIsTheProgramsForItsCase) {
  const std::map<int, std::vector<CodeRun>> runs = {
      {0, {{"a whole show", {"--headless", "--keys", kShow}}, {"--help", {"--help"}}}},
      {1, {{"no display for the window", {}, nullptr, false}}},
      {2,
       {{"a bad option", {"--frobnicate"}},
        {"an output that cannot be written",
         {"--headless", "--keys", kShow, "--trace", "/dev/full"}},
        {"a data file not found",
         {"--headless", "--keys", kShow},
         Loose("QUORDEMO.FNT", [](const std::string&) {})}}},
      {3,
       {{"a data file's path not found",
         {"--headless", "--keys", kShow},
         Loose("QUORDEMO.PCX", [](const std::string& path) { fs::create_symlink(path, path); })}}},
      {5,
       {{"a data file that cannot be read",
         {"--headless", "--keys", kShow},
         Loose("QUORDEMO.TXT", [](const std::string& path) { fs::create_directory(path); })}}},
      {100,
       {{"a data file shorter than it should be",
         {"--headless", "--keys", kShow},
         Loose("QUORDEMO.PCX", [](const std::string& path) { std::ofstream(path) << "short"; })}}},
      {106, {{"a base address that is no number", {"--headless", "--keys", "y,y,1,$,enter"}}}},
      {255, {{"Ctrl-Break", {"--headless", "--keys", "n,x,@100:ctrl-break"}}}},
  };
  // What no run from outside can bring about, and where it is tested instead.
  const std::map<int, const char*> elsewhere = {
      {203, "the pool's limit, in platform_dos_test.cpp"},
  };
  for (const host::ExitRow& row : host::ExitTable()) {
    SCOPED_TRACE(std::to_string(row.code) + ": " + row.when);
    auto found = runs.find(row.code);
    if (found == runs.end()) {
      EXPECT_TRUE(elsewhere.count(row.code)) << "no run ends with this code";
      continue;
    }
    for (const CodeRun& run : found->second) {
      SCOPED_TRACE(run.what);
      ScratchDir dir;
      ChildSetup setup;
      setup.program = PackedProgram();
      if (run.loose) {
        run.loose(dir.path.string());
        setup.program = dir / "quordemo";
      }
      setup.args = run.args;
      setup.cwd = dir.path.string();
      setup.env = std::vector<std::string>{"PATH=/usr/bin:/bin", "HOME=" + dir.path.string()};
      if (run.display && std::getenv("DISPLAY")) {
        setup.env->push_back(std::string("DISPLAY=") + std::getenv("DISPLAY"));
      }
      ScratchDir io;
      ProgramRun ran = FinishProgram(StartChild(setup, io), 60);
      EXPECT_EQ(ran.exitCode, row.code) << ran.err;
    }
  }
  // And every code a run gives is in the table.
  for (const auto& [code, list] : runs) {
    bool named = false;
    for (const host::ExitRow& row : host::ExitTable()) named = named || row.code == code;
    EXPECT_TRUE(named) << code << " is not in the table";
  }
}

}  // namespace
