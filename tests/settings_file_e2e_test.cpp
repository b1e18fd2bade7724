// The settings file as the program reads it: where it is looked for, the
// command line over it, and --print-config's text read back as a file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/program_on_x.h"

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

// The window's last size goes into a file that says "remember = yes", and
// only into such a file; the rest of the file stays as it was written.
class RememberedWindow : public ProgramOnX {
 protected:
  // Until the window shows a lit pixel: its start (which sets its sizes, and
  // so would undo a size given before it) is over.
  bool WaitForLitPixel(Window w, double seconds) {
    double end = Seconds() + seconds;
    do {
      XWindowAttributes a{};
      if (XGetWindowAttributes(x_, w, &a) && a.width > 0 && a.height > 0) {
        XImage* image = XGetImage(x_, w, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
        bool lit = false;
        for (int y = 0; image && y < a.height && !lit; y++) {
          for (int x = 0; x < a.width && !lit; x++) lit = (XGetPixel(image, x, y) & 0xFFFFFF) != 0;
        }
        if (image) XDestroyImage(image);
        if (lit) return true;
      }
      out_ += pty_.Drain(20);
    } while (Seconds() < end);
    return false;
  }
};

TEST_F(RememberedWindow, TheLastSizeGoesOnlyIntoAFileThatAsksForIt) {
  struct Case {
    std::string file, after;
  };
  const Case cases[] = {
      {"# mine\nremember = yes\nscale = 2\nscaler = integer\n",
       "# mine\nremember = yes\nsize = 800x500\nscaler = integer\nfullscreen = no\n"},
      {"# mine\nscale = 2\n", "# mine\nscale = 2\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    ScratchDir dir;
    fs::create_directories(dir / "config/quordemo");
    std::string conf = dir / "config/quordemo/quordemo.conf";
    std::ofstream(conf) << c.file;
    out_.clear();
    Start(dir.path.string(), {"--window-text"}, Input::kNothing,
          {"XDG_CONFIG_HOME=" + dir / "config"});
    Window w = WaitForWindow(true, 10);
    ASSERT_NE(w, 0u) << out_;
    // The scale the file asks for, then a size of the person's.
    XWindowAttributes a{};
    XGetWindowAttributes(x_, w, &a);
    EXPECT_EQ(a.width, 640);
    EXPECT_EQ(a.height, 480);
    ASSERT_TRUE(WaitForLitPixel(w, 10)) << out_;
    XResizeWindow(x_, w, 800, 500);
    XSync(x_, False);
    // The program sees its new size before it is asked to close.
    usleep(500000);
    AskToClose(x_, w);
    EXPECT_EQ(WaitForExit(10), 255) << out_;
    EXPECT_EQ(ReadFileText(conf), c.after);
    EXPECT_EQ(
        std::distance(fs::directory_iterator(dir / "config/quordemo"), fs::directory_iterator()),
        1);
  }
}

}  // namespace
