// The X server dies in the middle of the show (its machine goes down, it is
// killed): the program notices, finishes its recordings, gives the terminal
// back, says so in one line and ends with 1, under each way the window
// draws, with recordings and without.
#include <gtest/gtest.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/program_on_x.h"
#include "tests/support/pty.h"

namespace {

class DisplayGone : public ProgramOnX {
 protected:
  std::string Tail() const { return out_.substr(out_.size() > 300 ? out_.size() - 300 : 0); }
};

TEST_F(DisplayGone, EndsWithItsRecordingsWholeAndTheTerminalBack) {
  struct Case {
    const char* name;
    std::vector<std::string> env;  // the way the window draws
    bool record;
  };
  const Case cases[] = {
      {"SDL's renderer", {"SDL_RENDER_DRIVER=software"}, false},
      {"SDL's renderer, recording", {"SDL_RENDER_DRIVER=software"}, true},
      {"the X server's image", {}, false},
      {"the X server's image, recording", {}, true},
  };
  bool first = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (!first) SetUpOn("1920x1080x24");
    first = false;
    if (!x_) GTEST_SKIP() << "no X server";
    if (XServer::Pid() <= 0) GTEST_SKIP() << "no X server of the test's own to end";
    out_.clear();
    ScratchDir dir;
    termios before;
    tcgetattr(pty_.slave, &before);
    std::vector<std::string> args;
    if (c.record) {
      args = {"--trace",        dir / "trace", "--frame-log",    dir / "frames",
              "--record-audio", dir / "a.wav", "--record-video", dir / "v.mp4"};
    }
    Start(dir.path.string(), args, Input::kControllingTerminal, c.env);
    // A card found by itself; the show begins.
    ASSERT_TRUE(WaitForText("(Y/N) : ", 10)) << out_;
    pty_.Type("y");
    ASSERT_TRUE(WaitForText("its settings? (Y/N) : ", 10)) << Tail();
    pty_.Type("n");
    ASSERT_TRUE(WaitForText("reveal your fate...", 10)) << Tail();
    pty_.Type("x");
    ASSERT_NE(WaitForWindow(true, 30), 0u) << Tail();
    // Into the show, the picture being drawn at every retrace.
    usleep(4000000);
    // Nothing of the test's own talks to the server after it.
    XCloseDisplay(x_);
    x_ = nullptr;
    kill(XServer::Pid(), SIGKILL);
    XServer::Stop();

    EXPECT_EQ(WaitForExit(60), 1) << Tail();
    // One line, the last: after the terminal was given back.
    std::string last = out_.substr(0, out_.find_last_not_of("\r\n") + 1);
    last = last.substr(last.find_last_of('\n') + 1);
    EXPECT_EQ(last.substr(last.find("quordemo:") == std::string::npos ? 0 : last.find("quordemo:")),
              "quordemo: the display went away")
        << Tail();
    termios after;
    tcgetattr(pty_.slave, &after);
    EXPECT_TRUE(SameModes(before, after));
    // The colours and the cursor are back too.
    EXPECT_NE(out_.rfind("\x1b[?25h"), std::string::npos);
    if (c.record) {
      std::vector<std::string> trace = ReadLines(dir / "trace");
      ASSERT_FALSE(trace.empty());
      EXPECT_NE(trace.back().find(" exit 255"), std::string::npos) << trace.back();
      std::string log = ReadFileText(dir / "frames");
      ASSERT_FALSE(log.empty());
      EXPECT_EQ(log.back(), '\n');
      std::string wav = ReadFileText(dir / "a.wav");
      ASSERT_GT(wav.size(), 44u);
      EXPECT_EQ(Le32(wav, 4), wav.size() - 8);
      EXPECT_EQ(Le32(wav, 40), wav.size() - 44);
      // ffmpeg wrote its index: the video is whole.
      EXPECT_NE(ReadFileText(dir / "v.mp4").find("moov"), std::string::npos);
    }
  }
}

}  // namespace
