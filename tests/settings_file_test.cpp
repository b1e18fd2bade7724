// The settings file: what its lines set, what it refuses and why, and the
// window's placement written into it without touching the rest.
#include "host/settings_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;

// Reads the file byte for byte: binary mode and stream buffer iterators skip no blanks and
// translate no line ends, so a comparison sees the exact text. A file that cannot be opened gives
// an empty string.
std::string Contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The options in o are changed in place and keep what an earlier call set, so a test can apply a
// second text over the first. The name q.conf is the one the complaints begin with.
std::vector<std::string> Apply(const std::string& text, host::HostOptions& o) {
  std::vector<std::string> complaints;
  host::ApplySettings(text, "q.conf", o, complaints);
  return complaints;
}

TEST(SettingsFile, LinesSetTheirOptions) {
  host::HostOptions o;
  // Copied into a string before setenv, which may invalidate the pointer getenv returned.
  std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
  // A known home makes the expansion of ~/Shots predictable: /home/ann/Shots.
  setenv("HOME", "/home/ann", 1);
  auto complaints = Apply(
      "# kept settings\n"
      "\n"
      "scaler = integer\r\n"
      "  size=1000x750  \n"
      "fullscreen = yes\n"
      "window-text = yes\n"
      "\tvideo-scale = 4\n"
      "pictures-dir = ~/Shots\n"
      "videos-dir = \"/srv/my films\"\n"
      "remember = yes\n",
      o);
  setenv("HOME", home.c_str(), 1);
  // The streamed part is evaluated only when the check fails, so complaints[0] is not touched
  // while the vector is empty.
  EXPECT_TRUE(complaints.empty()) << complaints[0];
  EXPECT_EQ(o.scaler, render::Scaler::kInteger);
  EXPECT_EQ(o.width, 1000);
  EXPECT_EQ(o.height, 750);
  EXPECT_TRUE(o.fullscreen);
  EXPECT_TRUE(o.windowText);
  EXPECT_EQ(o.videoScale, 4);
  EXPECT_EQ(o.picturesDir, "/home/ann/Shots");
  EXPECT_EQ(o.videosDir, "/srv/my films");
  EXPECT_TRUE(o.remember);
  // "no" turns a switch off again; the last of size and scale counts.
  Apply("fullscreen = no\nscale = 3\n", o);
  EXPECT_FALSE(o.fullscreen);
  EXPECT_EQ(o.scale, 3);
  // The 1000 set by the first text is gone: scale = 3 put the width back to 0.
  EXPECT_EQ(o.width, 0);
}

TEST(SettingsFile, BadLinesAreToldWithTheirNumberAndIgnored) {
  // The complaint is kept without its "q.conf:3: " prefix, which the loop adds.
  struct Case {
    std::string line, complaint;
  };
  // The NUL row gives its length, 10, because a plain literal would end at the NUL. The last two
  // rows pin the cuts: a quoted name keeps 40 characters (4 + 36), an option's reason 120 (28 +
  // 92), each before the dots.
  const Case cases[] = {
      {"scaler integer", "not a line \"name = value\""},
      {"= 3", "no name before '='"},
      {"colour = blue", "no setting \"colour\""},
      {"--scale = 2", "no setting \"--scale\""},
      {"headless = yes", "headless is an option of the command line only"},
      {"keys = y,n", "keys is an option of the command line only"},
      {"print-config = yes", "print-config is an option of the command line only"},
      {"fullscreen = 1", "fullscreen is yes or no, not \"1\""},
      {"fullscreen =", "fullscreen is yes or no, not \"\""},
      {"remember = always", "remember is yes or no, not \"always\""},
      {"scale = 9", "bad value for --scale: 9"},
      {"scale =", "no value for scale"},
      {"size = 100x100", "bad value for --size: 100x100"},
      {"scaler = bilinear", "bad value for --scaler: bilinear"},
      {"video-scale = 3", "bad value for --video-scale: 3 (2 or 4)"},
      {"pictures-dir = shots", "pictures-dir wants an absolute directory (or one in ~/)"},
      {std::string("scale = 2\0", 10) + "x", "a NUL byte"},
      // What a complaint quotes is one short line of a terminal.
      {"\x1b[2J" + std::string(60, 'a') + " = 1",
       "no setting \"?[2J" + std::string(36, 'a') + "...\""},
      // An option's reason quotes the value: cut, and made printable too.
      {"size = \x1b]0;x\a" + std::string(200, '9'),
       "bad value for --size: ?]0;x?" + std::string(120 - 28, '9') + "..."},
  };
  for (const Case& c : cases) {
    host::HostOptions o;
    // The bad line is always the third, after a comment and a good line, so the expected number 3
    // also proves that comment lines are counted.
    auto complaints = Apply("# first\nscaler = nearest\n" + c.line + "\nscale = 2\n", o);
    // Must stop the test here, as the next check indexes the first complaint.
    ASSERT_EQ(complaints.size(), 1u) << c.line;
    EXPECT_EQ(complaints[0], "q.conf:3: " + c.complaint);
    // The lines around it count.
    EXPECT_EQ(o.scaler, render::Scaler::kNearest) << c.line;
    EXPECT_EQ(o.scale, 2) << c.line;
    EXPECT_FALSE(o.headless) << c.line;
  }
}

TEST(SettingsFile, WindowPlacementReplacesOnlyItsLines) {
  struct Case {
    std::string before, after;
  };
  // In order: an empty text gets both lines; a last line without a newline is ended before they
  // are appended; scale gives its place to size and the later size line goes, while a commented
  // one stays; a text already right is unchanged.
  const Case cases[] = {
      {"", "size = 800x600\nfullscreen = no\n"},
      {"# mine\nscaler = integer\nremember = yes",
       "# mine\nscaler = integer\nremember = yes\nsize = 800x600\nfullscreen = no\n"},
      {"scale = 2\nscaler = sharp\n  size = 1x1\nfullscreen=yes\n# size = 5x5\n",
       "size = 800x600\nscaler = sharp\nfullscreen = no\n# size = 5x5\n"},
      {"size = 800x600\nfullscreen = no\n", "size = 800x600\nfullscreen = no\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(host::WithWindowPlacement(c.before, 800, 600, false), c.after) << c.before;
  }
}

TEST(SettingsFile, RememberedPlacementIsWrittenWhereTheLinkLeadsKeepingItsMode) {
  ScratchDir dir;
  fs::create_directories(dir / "dotfiles");
  std::string real = dir / "dotfiles/quordemo.conf", link = dir / "quordemo.conf";
  std::ofstream(real) << "remember = yes\nsize = 640x480\n";
  // Set explicitly, since the mode at creation depends on the umask; 0640 differs from the usual
  // 0644, so a rewrite that lost the mode would show.
  chmod(real.c_str(), 0640);
  fs::create_symlink(real, link);
  ASSERT_TRUE(host::RememberWindowPlacement(link, 1024, 768, true));
  // Fails if the save put a regular file in place of the link.
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(Contents(real), "remember = yes\nsize = 1024x768\nfullscreen = yes\n");
  struct stat st;
  ASSERT_EQ(stat(real.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  // Nothing else is left in the directory.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir / "dotfiles"), fs::directory_iterator()), 1);
}

}  // namespace
