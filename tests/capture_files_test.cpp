// Where captures go: the directory asked for, else the XDG user directory as
// the environment or user-dirs.dirs sets it.
#include "host/record/capture_files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/scratch_dir.h"

namespace {

struct ScopedHome {
  std::string oldHome = std::getenv("HOME") ? std::getenv("HOME") : "";
  ScopedHome(const std::string& home, const std::string& config) {
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    // The session's own user directories are not the test's.
    unsetenv("XDG_PICTURES_DIR");
    unsetenv("XDG_VIDEOS_DIR");
  }
  ~ScopedHome() {
    setenv("HOME", oldHome.c_str(), 1);
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("XDG_PICTURES_DIR");
    unsetenv("XDG_VIDEOS_DIR");
  }
};

TEST(CaptureFiles, TheUserDirectoryAsTheFileSetsIt) {
  struct Case {
    const char* file;
    std::string want;  // with H for $HOME
  };
  const Case cases[] = {
      {"XDG_PICTURES_DIR=\"$HOME/Bilder\"\n", "H/Bilder"},
      {"  XDG_PICTURES_DIR=\"/srv/shots\"  \r\n", "/srv/shots"},
      {"# XDG_PICTURES_DIR=\"$HOME/old\"\nXDG_VIDEOS_DIR=\"$HOME/V\"\n", ""},
      {"XDG_PICTURES_DIR=\"$HOME/a\"\nXDG_PICTURES_DIR=\"$HOME/b\"\n", "H/b"},
      // Relative, unquoted, $HOMEX, or $HOME itself (switched off): none.
      {"XDG_PICTURES_DIR=\"Pictures\"\n", ""},
      {"XDG_PICTURES_DIR=$HOME/P\n", ""},
      {"XDG_PICTURES_DIR=\"$HOMEX/P\"\n", ""},
      {"XDG_PICTURES_DIR=\"$HOME\"\n", ""},
      {"XDG_PICTURES_DIRS=\"$HOME/P\"\n", ""},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    ScopedHome home(dir / "home", dir / "config");
    std::filesystem::create_directories(dir / "config");
    std::ofstream(dir / "config/user-dirs.dirs") << c.file;
    std::string want = c.want;
    if (!want.empty() && want[0] == 'H') want = dir / "home" + want.substr(1);
    EXPECT_EQ(host::UserDirectory("XDG_PICTURES_DIR"), want) << c.file;
  }
}

TEST(CaptureFiles, TheEnvironmentComesBeforeTheFile) {
  struct Case {
    const char* set;
    std::string want;  // with H for $HOME
  };
  const Case cases[] = {
      {"/srv/env", "/srv/env"},
      // Not absolute, or $HOME itself (switched off): the file's is not asked.
      {"Pictures", "H/FromFile"},
      {"", "H/FromFile"},
      {"H", ""},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    ScopedHome home(dir / "home", dir / "config");
    std::filesystem::create_directories(dir / "config");
    std::ofstream(dir / "config/user-dirs.dirs") << "XDG_PICTURES_DIR=\"$HOME/FromFile\"\n";
    std::string set = c.set, want = c.want;
    if (set == "H") set = dir / "home";
    if (!want.empty() && want[0] == 'H') want = dir / "home" + want.substr(1);
    setenv("XDG_PICTURES_DIR", set.c_str(), 1);
    EXPECT_EQ(host::UserDirectory("XDG_PICTURES_DIR"), want) << c.set;
  }
}

TEST(CaptureFiles, CapturesGoToTheUserDirectoryElseTheHomesElseHere) {
  ScratchDir dir;
  ScopedHome home(dir / "home", dir / "config");
  std::filesystem::create_directories(dir / "home");
  EXPECT_EQ(host::CaptureDirectory("", "XDG_VIDEOS_DIR", "Videos"), dir / "home/Videos/quordemo");
  EXPECT_TRUE(std::filesystem::is_directory(dir / "home/Videos/quordemo"));
  std::filesystem::create_directories(dir / "config");
  std::ofstream(dir / "config/user-dirs.dirs") << "XDG_VIDEOS_DIR=\"$HOME/Films\"\n";
  EXPECT_EQ(host::CaptureDirectory("", "XDG_VIDEOS_DIR", "Videos"), dir / "home/Films/quordemo");
  // The directory asked for is made with its parents, and taken as it is.
  EXPECT_EQ(host::CaptureDirectory(dir / "mine/takes", "XDG_VIDEOS_DIR", "Videos"),
            dir / "mine/takes");
  EXPECT_TRUE(std::filesystem::is_directory(dir / "mine/takes"));
  // A home that cannot hold it: the current directory.
  ScopedHome nowhere("/proc/nonexistent", "/proc/nonexistent");
  EXPECT_EQ(host::CaptureDirectory("", "XDG_VIDEOS_DIR", "Videos"), ".");
}

}  // namespace
