// The desktop's view of the window, as xprop reads it: its class is the menu
// entry's id (which the entry names as StartupWMClass), and its icon is the
// title picture's at 32 and 64 pixels, the installed icons' pixels.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/png_reader.h"
#include "tests/support/program_on_x.h"

namespace {

const std::string kDesktopId = "org.quordemo.quordemo";

// xprop's answer for one property of the window.
std::string Xprop(Window w, const std::vector<std::string>& args) {
  std::vector<std::string> all = {"-id", std::to_string(w), "-notype"};
  all.insert(all.end(), args.begin(), args.end());
  ProgramRun run = RunProgram("/usr/bin/xprop", all, "/");
  EXPECT_EQ(run.exitCode, 0) << run.err;
  return run.out;
}

class WindowIcon : public ProgramOnX {};

TEST_F(WindowIcon, ClassIsTheDesktopEntrysAndTheIconTheTitlePictures) {
  if (access("/usr/bin/xprop", X_OK) != 0) GTEST_SKIP() << "no xprop (x11-utils)";
  ScratchDir dir;
  Start(dir.path.string(), {"--window-text"}, Input::kNothing);
  Window w = WaitForWindow(true, 10);
  ASSERT_NE(w, 0u) << out_;
  EXPECT_EQ(Xprop(w, {"WM_CLASS"}), "WM_CLASS = \"" + kDesktopId + "\", \"" + kDesktopId + "\"\n");
  // The entry says so too.
  std::string entry =
      ReadFileText(std::string(QUOR_BINARY_DIR) + "/dist/" + kDesktopId + ".desktop");
  EXPECT_NE(entry.find("\nStartupWMClass=" + kDesktopId + "\n"), std::string::npos) << entry;

  // _NET_WM_ICON: width, height, ARGB pixels, for each size.
  std::string icon = Xprop(w, {"-f", "_NET_WM_ICON", "32c", "_NET_WM_ICON"});
  ASSERT_EQ(icon.rfind("_NET_WM_ICON = ", 0), 0u) << icon.substr(0, 200);
  std::istringstream in(icon.substr(15));
  std::vector<uint32_t> values;
  for (std::string number; std::getline(in, number, ',');) values.push_back(std::stoul(number));
  size_t at = 0;
  for (int size : {32, 64}) {
    SCOPED_TRACE(size);
    ASSERT_LE(at + 2, values.size());
    ASSERT_EQ(values[at], static_cast<uint32_t>(size));
    ASSERT_EQ(values[at + 1], static_cast<uint32_t>(size));
    at += 2;
    std::vector<uint8_t> rgb;
    int pw = 0, ph = 0;
    std::string png = std::string(QUOR_BINARY_DIR) + "/dist/icons/" + std::to_string(size) + "x" +
                      std::to_string(size) + "/" + kDesktopId + ".png";
    ASSERT_TRUE(ReadPng(png, rgb, pw, ph)) << png;
    ASSERT_EQ(pw, size);
    ASSERT_LE(at + size * size, values.size());
    int wrong = 0;
    for (int i = 0; i < size * size; i++) {
      uint32_t want = 0xFF000000u | rgb[i * 3] << 16 | rgb[i * 3 + 1] << 8 | rgb[i * 3 + 2];
      wrong += values[at + i] != want;
    }
    EXPECT_EQ(wrong, 0);
    at += size * size;
  }
  EXPECT_EQ(at, values.size()) << "no other sizes";
  AskToClose(x_, w);
  EXPECT_NE(WaitForExit(10), -1);
}

}  // namespace
