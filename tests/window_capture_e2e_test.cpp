// Ctrl+F7 in the window of the whole program: a video with sound from the key to the next
// press, the title saying that it records.
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/child_process.h"
#include "tests/support/program_on_x.h"

namespace {

// The window's title, as the window manager would read it.
std::string Title(Display* x, Window w) {
  char* name = nullptr;
  if (!XFetchName(x, w, &name) || !name) return {};
  std::string title = name;
  XFree(name);
  return title;
}

// Ctrl+key pressed and released on the server's keyboard.
bool TypeCtrl(Display* x, KeySym sym) {
  KeyCode ctrl = XKeysymToKeycode(x, XK_Control_L), key = XKeysymToKeycode(x, sym);
  if (ctrl == 0 || key == 0) return false;
  XTestFakeKeyEvent(x, ctrl, 1, 0);
  XTestFakeKeyEvent(x, key, 1, 0);
  XTestFakeKeyEvent(x, key, 0, 0);
  XTestFakeKeyEvent(x, ctrl, 0, 0);
  XFlush(x);
  return true;
}

class WindowCapture : public ProgramOnX {
 protected:
  // Waits until the title holds `text` (or no longer does) for at most `seconds`.
  bool WaitForTitle(Window w, const std::string& text, bool holds, double seconds) {
    double end = Seconds() + seconds;
    do {
      out_ += pty_.Drain(20);
      if ((Title(x_, w).find(text) != std::string::npos) == holds) return true;
    } while (Seconds() < end);
    return false;
  }

  // The program's window once shown, raised and given the keyboard (0: none).
  Window FocusedWindow() {
    Window w = WaitForWindow(true, 10);
    if (w == 0) return 0;
    XRaiseWindow(x_, w);
    XSetInputFocus(x_, w, RevertToParent, CurrentTime);
    return w;
  }
};

TEST_F(WindowCapture, CtrlF7RecordsAVideoWithSoundIntoTheCurrentDirectoryWithoutAHome) {
  if (access("/usr/bin/ffprobe", X_OK) != 0) GTEST_SKIP() << "no ffmpeg";
  ScratchDir dir;
  // Without HOME the captures go to the current directory.
  Start(dir.path.string(), {"--window-text", "--scale", "2"}, Input::kTerminal);
  Window w = FocusedWindow();
  ASSERT_NE(w, 0u) << out_;
  ASSERT_TRUE(TypeCtrl(x_, XK_F7));
  ASSERT_TRUE(WaitForTitle(w, "recording video", true, 10)) << Title(x_, w) << out_;
  usleep(700000);
  ASSERT_TRUE(TypeCtrl(x_, XK_F7));
  ASSERT_TRUE(WaitForTitle(w, "recording", false, 20)) << Title(x_, w) << out_;
  // Ended, it names its file: in the title for a while, on the terminal whole.
  EXPECT_NE(Title(x_, w).find(" - quordemo-0001.mp4"), std::string::npos) << Title(x_, w);
  EXPECT_TRUE(WaitForText("quordemo: wrote ./quordemo-0001.mp4", 5)) << out_;
  EXPECT_TRUE(WaitForTitle(w, "quordemo-0001", false, 5)) << Title(x_, w);
  ProgramRun probe =
      RunProgram("/usr/bin/ffprobe",
                 {"-v", "error", "-count_frames", "-show_entries",
                  "stream=codec_name,width,height,display_aspect_ratio,nb_read_frames", "-of",
                  "csv=p=0", dir / "quordemo-0001.mp4"},
                 "/");
  // The text page in 8-dot cells, as --record-video makes it, shown at 4:3.
  ASSERT_EQ(probe.out.substr(0, 17), "h264,640,400,4:3,") << probe.out << probe.err << out_;
  // About 0.7 s at 70 frames a second.
  int frames = std::stoi(probe.out.substr(17));
  EXPECT_GT(frames, 30);
  EXPECT_LT(frames, 300);
  EXPECT_NE(probe.out.find("\naac,"), std::string::npos) << probe.out;
  AskToClose(x_, w);
  EXPECT_NE(WaitForExit(10), -1);
}

// Ctrl+F6 into the folder asked for, made with its parents.
TEST_F(WindowCapture, CtrlF6RecordsSoundIntoTheVideosDirAskedFor) {
  ScratchDir dir;
  Start(dir.path.string(), {"--window-text", "--scale", "2", "--videos-dir", dir / "a/takes"},
        Input::kTerminal);
  Window w = FocusedWindow();
  ASSERT_NE(w, 0u) << out_;
  ASSERT_TRUE(TypeCtrl(x_, XK_F6));
  ASSERT_TRUE(WaitForTitle(w, "recording sound", true, 10)) << Title(x_, w) << out_;
  usleep(300000);
  ASSERT_TRUE(TypeCtrl(x_, XK_F6));
  ASSERT_TRUE(WaitForTitle(w, " - quordemo-0001.wav", true, 10)) << Title(x_, w) << out_;
  EXPECT_TRUE(WaitForText("quordemo: wrote " + dir / "a/takes/quordemo-0001.wav", 5)) << out_;
  std::string wav = ReadFileText(dir / "a/takes/quordemo-0001.wav");
  ASSERT_GE(wav.size(), 44u);
  EXPECT_EQ(wav.substr(0, 4), "RIFF");
  AskToClose(x_, w);
  EXPECT_NE(WaitForExit(10), -1);
}

// A screenshot says where it went as a recording's end does.
TEST_F(WindowCapture, CtrlF5NamesTheScreenshotInTheTitleAndOnTheTerminal) {
  ScratchDir dir;
  Start(dir.path.string(), {"--window-text", "--scale", "2", "--pictures-dir", dir / "shots"},
        Input::kTerminal);
  Window w = FocusedWindow();
  ASSERT_NE(w, 0u) << out_;
  ASSERT_TRUE(TypeCtrl(x_, XK_F5));
  ASSERT_TRUE(WaitForTitle(w, " - quordemo-0001.png", true, 10)) << Title(x_, w) << out_;
  EXPECT_TRUE(WaitForText("quordemo: wrote " + dir / "shots/quordemo-0001.png", 5)) << out_;
  EXPECT_EQ(ReadFileText(dir / "shots/quordemo-0001.png").substr(1, 3), "PNG");
  AskToClose(x_, w);
  EXPECT_NE(WaitForExit(10), -1);
}

TEST_F(WindowCapture, CtrlF7PressedFasterThanTheRetracesLeavesOnlyWholeVideos) {
  if (access("/usr/bin/ffprobe", X_OK) != 0) GTEST_SKIP() << "no ffmpeg";
  ScratchDir dir;
  Start(dir.path.string(), {"--window-text", "--scale", "2"}, Input::kTerminal);
  Window w = FocusedWindow();
  ASSERT_NE(w, 0u) << out_;
  // 40 presses in about 0.2 s: a few to each retrace.
  for (int i = 0; i < 40; i++) {
    ASSERT_TRUE(TypeCtrl(x_, XK_F7));
    usleep(5000);
  }
  usleep(300000);
  if (Title(x_, w).find("recording") != std::string::npos) {
    ASSERT_TRUE(TypeCtrl(x_, XK_F7));
  }
  ASSERT_TRUE(WaitForTitle(w, "recording", false, 20)) << Title(x_, w) << out_;
  AskToClose(x_, w);
  EXPECT_NE(WaitForExit(20), -1);
  // Every file there is a video that plays: a capture stopped before its
  // first frame left none, and none failed.
  EXPECT_EQ(out_.find("cannot write"), std::string::npos) << out_;
  int videos = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir.path)) {
    SCOPED_TRACE(e.path().string());
    videos++;
    ProgramRun probe = RunProgram(
        "/usr/bin/ffprobe",
        {"-v", "error", "-show_entries", "stream=codec_name", "-of", "csv=p=0", e.path()}, "/");
    EXPECT_EQ(probe.out.substr(0, 5), "h264\n") << probe.out << probe.err;
  }
  EXPECT_GT(videos, 0);
  EXPECT_LE(videos, 20);
}

}  // namespace
