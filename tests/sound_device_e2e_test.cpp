// The card on a machine whose speakers do not open: the run says so once and
// the show goes on, and a recording carries the card's music all the same,
// the same PCM as the headless run of the same keys at the same retraces.
// The window run is real time under an X server of the test's own, its keys
// typed through XTest, SDL's audio driver forced to one that cannot open.
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/program_on_x.h"

namespace fs = std::filesystem;

namespace {

void PutModule(const ScratchDir& dir) {
  fs::copy_file(std::string(QUOR_SOURCE_DIR) + "/data/Quordemo.mod", dir / "Quordemo.mod");
}

// The sample bytes of a WAV written by the program (its data chunk follows
// the 44-byte header).
std::string WavData(const std::string& path) {
  std::string wav = ReadFileText(path);
  return wav.size() > 44 ? wav.substr(44) : std::string();
}

// The retrace at which each key was read, from a run's trace ("R key CODE").
std::vector<std::pair<unsigned, int>> KeysRead(const std::string& trace) {
  std::vector<std::pair<unsigned, int>> keys;
  for (const std::string& line : ReadLines(trace)) {
    std::istringstream in(line);
    unsigned retrace = 0;
    std::string what;
    int code = 0;
    if (in >> retrace >> what >> code && what == "key") keys.emplace_back(retrace, code);
  }
  return keys;
}

class NoSoundDevice : public ProgramOnX {
 protected:
  // The whole program in the window, the audio driver one that fails; the
  // dialog answered through the window (a card it finds by itself), then a
  // few seconds of the show.
  void RunDialogAndOpening(const ScratchDir& dir, const std::vector<std::string>& args) {
    audioDriver_ = "quordemo-no-such-driver";
    std::vector<std::string> all = {"--window-text", "--scale", "1"};
    all.insert(all.end(), args.begin(), args.end());
    Start(dir.path.string(), all, Input::kNothing);
    Window w = WaitForWindow(true, 10);
    ASSERT_NE(w, 0u) << out_;
    XRaiseWindow(x_, w);
    XSetInputFocus(x_, w, RevertToParent, CurrentTime);
    usleep(300000);
    for (KeySym key : {XK_y, XK_n, XK_x}) {
      ASSERT_TRUE(TypeKey(x_, key));
      usleep(300000);
    }
    // The opening and the picture's reveal with the music fading in.
    usleep(4500000);
    AskToClose(x_, w);
    EXPECT_EQ(WaitForExit(15), 255) << out_;
  }
};

TEST_F(NoSoundDevice, TheRecordingCarriesTheCardAsTheHeadlessRunOfTheSameKeys) {
  ScratchDir dir;
  PutModule(dir);
  RunDialogAndOpening(dir, {"--record-audio", dir / "window.wav", "--trace", dir / "window.trace"});
  if (HasFatalFailure()) return;
  const std::string told =
      "quordemo: no sound device (Audio target 'quordemo-no-such-driver' not available): the "
      "show plays without sound";
  size_t at = out_.find(told);
  ASSERT_NE(at, std::string::npos) << out_;
  EXPECT_EQ(out_.find(told, at + 1), std::string::npos) << "told twice: " << out_;

  // The same keys at the same retraces, on the virtual clock.
  auto keys = KeysRead(dir / "window.trace");
  ASSERT_EQ(keys.size(), 3u) << ReadFileText(dir / "window.trace");
  std::string script;
  for (auto [retrace, code] : keys) {
    script += "@" + std::to_string(retrace) + ":" + std::string(1, static_cast<char>(code)) + ",";
  }
  script += "+2600:space,+1400:esc";
  ProgramRun headless = RunProgram(
      PackedProgram(), {"--headless", "--keys", script, "--record-audio", dir / "headless.wav"},
      dir.path.string());
  ASSERT_EQ(headless.exitCode, 0) << headless.err;

  std::string window = WavData(dir / "window.wav"), wanted = WavData(dir / "headless.wav");
  // The card the dialog found by itself: 44.1 kHz, 16-bit stereo, alike in
  // both headers.
  EXPECT_EQ(ReadFileText(dir / "window.wav").substr(20, 16),
            ReadFileText(dir / "headless.wav").substr(20, 16));
  EXPECT_EQ(Le32(ReadFileText(dir / "window.wav"), 24), 44100u);
  // The window's recording ends with the window; its last retrace may not be
  // mixed yet.
  const size_t perSecond = 44100 * 4, tail = perSecond / 10;
  ASSERT_GT(window.size(), 5 * perSecond);
  ASSERT_GT(wanted.size(), window.size());
  size_t compared = window.size() - tail;
  // Music, not silence: at least one second of it.
  size_t first = window.find_first_not_of('\0');
  ASSERT_NE(first, std::string::npos);
  EXPECT_LT(first + perSecond, compared);
  EXPECT_TRUE(window.compare(0, compared, wanted, 0, compared) == 0)
      << "the PCM differs from byte " << [&] {
           size_t i = 0;
           while (i < compared && window[i] == wanted[i]) i++;
           return i;
         }();
}

// A window run without its music module says so at the end, as the headless
// run does; no device is told too, as the card opens before the module is
// looked for.
TEST_F(NoSoundDevice, AMissingModuleIsToldAtTheEnd) {
  ScratchDir dir;
  // Away from the build's directory, which holds the module.
  fs::create_directory(dir / "bin");
  fs::copy_file(PackedProgram(), dir / "bin/quordemo");
  fs::permissions(dir / "bin/quordemo", fs::perms::owner_exec, fs::perm_options::add);
  program_ = dir / "bin/quordemo";
  RunDialogAndOpening(dir, {});
  if (HasFatalFailure()) return;
  EXPECT_NE(out_.find("quordemo: no music: Quordemo.mod is not in the current directory"),
            std::string::npos)
      << out_;
}

// The output devices one a line, or why there are none.
TEST(AudioDevices, ListedOneALineOrWhyNot) {
  for (auto [driver, code, out, err] :
       {std::tuple{"dummy", 0, "System audio output device\n", ""},
        std::tuple{"quordemo-no-such-driver", 1, "",
                   "quordemo: no sound device (Audio target 'quordemo-no-such-driver' not "
                   "available)\n"}}) {
    ScratchDir io;
    ChildSetup setup;
    setup.program = PackedProgram();
    setup.args = {"--list-audio-devices"};
    setup.env = {std::string("SDL_AUDIODRIVER=") + driver, "PATH=/usr/bin:/bin"};
    ProgramRun run = FinishProgram(StartChild(setup, io), 30);
    EXPECT_EQ(run.exitCode, code) << driver;
    EXPECT_EQ(run.out, out) << driver;
    EXPECT_EQ(run.err, err) << driver;
  }
}

}  // namespace
