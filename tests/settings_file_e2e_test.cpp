// The settings file as the program reads it: where it is looked for, the
// command line over it, and --print-config's text read back as a file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/child_process.h"

namespace {

namespace fs = std::filesystem;

// The file in $XDG_CONFIG_HOME, else ~/.config, read by the program itself.
class SettingsRun : public testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(dir_ / "config/quordemo");
    fs::create_directories(dir_ / "home/.config/quordemo");
  }
  ProgramRun Run(const std::vector<std::string>& env, const std::vector<std::string>& args) {
    ChildSetup setup;
    setup.program = PackedProgram();
    setup.args = args;
    setup.cwd = dir_.path.string();
    setup.env = env;
    ScratchDir io;
    return FinishProgram(StartChild(setup, io), 30);
  }
  std::string Conf() const { return dir_ / "config/quordemo/quordemo.conf"; }
  ScratchDir dir_;
};

TEST_F(SettingsRun, TheCommandLineWinsAndPrintConfigReadsBackAsAFile) {
  std::ofstream(Conf()) << "scaler = nearest\nscale = 3\nvideo-scale = 4\nbogus\n";
  std::vector<std::string> env = {"XDG_CONFIG_HOME=" + (dir_ / "config"), "HOME=/nowhere"};
  ProgramRun run = Run(env, {"--print-config", "--size", "640x480", "--window-text"});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.err, "quordemo: " + Conf() + ":4: not a line \"name = value\" (ignored)\n");
  EXPECT_NE(run.out.find("\nscaler = nearest\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("\n#scale = N\nsize = 640x480\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("\nwindow-text = yes\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("\nvideo-scale = 4\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("\nremember = no\n"), std::string::npos) << run.out;
  // What it prints is a settings file that says the same.
  std::ofstream(Conf(), std::ios::trunc) << run.out;
  ProgramRun again = Run(env, {"--print-config"});
  EXPECT_EQ(again.exitCode, 0);
  EXPECT_EQ(again.err, "");
  EXPECT_EQ(again.out, run.out);
  // Without XDG_CONFIG_HOME the file is in ~/.config.
  std::ofstream(dir_ / "home/.config/quordemo/quordemo.conf") << "scaler = integer\n";
  ProgramRun home = Run({"HOME=" + (dir_ / "home")}, {"--print-config"});
  EXPECT_NE(home.out.find("\nscaler = integer\n"), std::string::npos) << home.out;
  EXPECT_NE(home.out.find(dir_ / "home/.config/quordemo/quordemo.conf"), std::string::npos);
}

}  // namespace
