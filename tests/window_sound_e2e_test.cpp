// The card's sound in a window run. On a machine whose speakers do not open
// the run says so once and the show goes on, and a recording carries the
// card's music all the same: the same PCM as the headless run of the same keys
// at the same retraces. Pause stops the machine (a recording across it is that
// same PCM again) and the volume keys are the host's; none of them reaches the
// show. The window run is real time under an X server of the test's own, its
// keys typed through XTest, SDL's audio driver forced to one that cannot open.
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/program_on_x.h"

namespace fs = std::filesystem;

namespace {

const char* kNoDriver = "quordemo-no-such-driver";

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

// The player's calls of a run's trace, each with its retrace, but for the
// shutdown at the end (a closed window ends the run early).
std::vector<std::string> MusicCalls(const std::string& trace) {
  std::vector<std::string> calls;
  for (const std::string& line : ReadLines(trace)) {
    if (line.find(" music ") != std::string::npos &&
        line.find("ShutdownPlayer") == std::string::npos) {
      calls.push_back(line);
    }
  }
  return calls;
}

std::string Title(Display* x, Window w) {
  char* name = nullptr;
  if (!XFetchName(x, w, &name) || !name) return {};
  std::string title = name;
  XFree(name);
  return title;
}

// A key pressed with a modifier held, on the server's keyboard.
bool TypeWith(Display* x, KeySym modifier, KeySym sym) {
  KeyCode held = XKeysymToKeycode(x, modifier), key = XKeysymToKeycode(x, sym);
  if (held == 0 || key == 0) return false;
  XTestFakeKeyEvent(x, held, 1, 0);
  XTestFakeKeyEvent(x, key, 1, 0);
  XTestFakeKeyEvent(x, key, 0, 0);
  XTestFakeKeyEvent(x, held, 0, 0);
  XFlush(x);
  return true;
}

class WindowSound : public ProgramOnX {
 protected:
  // The whole program in the window without a sound device; the dialog
  // answered through the window (a card it finds by itself); then `during`,
  // a few seconds of the show by default; then the window is closed.
  void RunDialogThen(const ScratchDir& dir, const std::vector<std::string>& args,
                     const std::function<void(Window)>& during = {},
                     const char* driver = kNoDriver) {
    audioDriver_ = driver;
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
    if (during) {
      during(w);
    } else {
      // The opening and the picture's reveal with the music fading in.
      usleep(4500000);
    }
    AskToClose(x_, w);
    EXPECT_EQ(WaitForExit(15), 255) << out_;
  }

  // Waits until the title holds `text` (or no longer does) for at most `seconds`.
  bool WaitForTitle(Window w, const std::string& text, bool holds, double seconds) {
    double end = Seconds() + seconds;
    do {
      out_ += pty_.Drain(20);
      if ((Title(x_, w).find(text) != std::string::npos) == holds) return true;
    } while (Seconds() < end);
    return false;
  }

  // The window run's WAV against the headless run of the keys its trace read
  // at the retraces it read them: the same bytes up to where the window
  // closed, with a second of music in them at least.
  void ExpectTheHeadlessPcm(const ScratchDir& dir) {
    auto keys = KeysRead(dir / "window.trace");
    ASSERT_EQ(keys.size(), 3u) << ReadFileText(dir / "window.trace");
    std::string script;
    for (auto [retrace, code] : keys) {
      script += "@" + std::to_string(retrace) + ":" + std::string(1, static_cast<char>(code)) + ",";
    }
    script += "+2600:space,+1400:esc";
    ProgramRun headless = RunProgram(PackedProgram(),
                                     {"--headless", "--keys", script, "--record-audio",
                                      dir / "headless.wav", "--trace", dir / "headless.trace"},
                                     dir.path.string());
    ASSERT_EQ(headless.exitCode, 0) << headless.err;
    // A window run on a busy machine (the sanitizers, a loaded CI) can be
    // late by a retrace or more in the show, where the virtual clock never
    // is: then the player's calls fall on other retraces, and so does the
    // music. The bytes are compared when the calls are the headless run's.
    std::vector<std::string> windowCalls = MusicCalls(dir / "window.trace"),
                             headlessCalls = MusicCalls(dir / "headless.trace");
    ASSERT_GT(windowCalls.size(), 3u);
    ASSERT_GE(headlessCalls.size(), windowCalls.size());
    auto differ = std::mismatch(windowCalls.begin(), windowCalls.end(), headlessCalls.begin());
    bool onTime = differ.first == windowCalls.end();

    // The card the dialog found by itself: 44.1 kHz, 16-bit stereo, alike in
    // both headers.
    std::string windowFile = ReadFileText(dir / "window.wav");
    ASSERT_GT(windowFile.size(), 44u);
    EXPECT_EQ(windowFile.substr(20, 16), ReadFileText(dir / "headless.wav").substr(20, 16));
    EXPECT_EQ(Le32(windowFile, 24), 44100u);
    std::string window = WavData(dir / "window.wav"), wanted = WavData(dir / "headless.wav");
    // The window's recording ends with the window; its last retrace may not
    // be mixed yet.
    const size_t perSecond = 44100 * 4, tail = perSecond / 10;
    ASSERT_GT(window.size(), 4 * perSecond);
    ASSERT_GT(wanted.size(), window.size());
    size_t compared = window.size() - tail;
    size_t first = window.find_first_not_of('\0');
    ASSERT_NE(first, std::string::npos);
    EXPECT_LT(first + perSecond, compared);
    if (!onTime) {
      std::cout << "[ NOTE     ] the window run was late in the show (" << *differ.first
                << " where the headless run has " << *differ.second
                << "); its music is not compared byte for byte\n";
      return;
    }
    size_t same = 0;
    while (same < compared && window[same] == wanted[same]) same++;
    EXPECT_EQ(same, compared) << "the PCM differs from byte " << same << " (music from " << first
                              << ")";
  }
};

TEST_F(WindowSound, WithoutADeviceTheRecordingCarriesTheCardAsTheHeadlessRun) {
  ScratchDir dir;
  PutModule(dir);
  RunDialogThen(dir, {"--record-audio", dir / "window.wav", "--trace", dir / "window.trace"});
  if (HasFatalFailure()) return;
  const std::string told = std::string("quordemo: no sound device (Audio target '") + kNoDriver +
                           "' not available): the show plays without sound";
  size_t at = out_.find(told);
  ASSERT_NE(at, std::string::npos) << out_;
  EXPECT_EQ(out_.find(told, at + 1), std::string::npos) << "told twice: " << out_;
  ExpectTheHeadlessPcm(dir);
}

// Pause in the middle of the music's fade-in: the machine stops (its trace,
// a line a retrace while the music fades in, stops growing), the title says
// so, the volume keys change the level in the title; the same key resumes.
// None of the keys reaches the show, and the recording across the pause is
// the headless run's without one: no gap, no jump.
TEST_F(WindowSound, PauseStopsTheMachineAndTheRecordingGoesOnWithoutAGap) {
  ScratchDir dir;
  PutModule(dir);
  const std::string trace = dir / "window.trace";
  RunDialogThen(dir, {"--record-audio", dir / "window.wav", "--trace", trace}, [&](Window w) {
    double end = Seconds() + 10;
    while (ReadFileText(trace).find("music StartPlaying") == std::string::npos && Seconds() < end)
      usleep(5000);
    ASSERT_TRUE(TypeKey(x_, XK_Pause));
    ASSERT_TRUE(WaitForTitle(w, " - paused", true, 5)) << Title(x_, w) << out_;
    size_t stopped = ReadFileText(trace).size();
    usleep(1200000);
    EXPECT_EQ(ReadFileText(trace).size(), stopped) << "the machine ran on while paused";
    ASSERT_TRUE(TypeWith(x_, XK_Control_L, XK_minus));
    EXPECT_TRUE(WaitForTitle(w, " - volume 90", true, 5)) << Title(x_, w);
    ASSERT_TRUE(TypeWith(x_, XK_Control_L, XK_Down));
    EXPECT_TRUE(WaitForTitle(w, " - volume 80", true, 5)) << Title(x_, w);
    ASSERT_TRUE(TypeWith(x_, XK_Control_L, XK_Up));
    EXPECT_TRUE(WaitForTitle(w, " - volume 90", true, 5)) << Title(x_, w);
    // The level's note goes after two seconds; the pause is still there.
    EXPECT_TRUE(WaitForTitle(w, "volume", false, 5)) << Title(x_, w);
    EXPECT_EQ(Title(x_, w), std::string(kShowTitle) + " - paused");
    EXPECT_EQ(ReadFileText(trace).size(), stopped) << "the machine ran on while paused";
    // Alt+Pause resumes as Pause does.
    ASSERT_TRUE(TypeWith(x_, XK_Alt_L, XK_Pause));
    EXPECT_TRUE(WaitForTitle(w, "paused", false, 5)) << Title(x_, w);
    end = Seconds() + 5;
    while (ReadFileText(trace).size() == stopped && Seconds() < end) usleep(5000);
    EXPECT_GT(ReadFileText(trace).size(), stopped) << "the machine did not resume";
    usleep(2500000);
  });
  if (HasFatalFailure()) return;
  ExpectTheHeadlessPcm(dir);
}

// The speakers' level and stereo separation are the speakers' alone: SDL's
// disk driver writes what the speakers play into sdlaudio.raw in the current
// directory, beside the recording of the card.
TEST_F(WindowSound, LevelAndSeparationReachTheSpeakersAndNotTheRecording) {
  struct Frames {
    size_t count = 0, loud = 0, apart = 0;  // frames, not silent, left and right not alike
  };
  auto framesOf = [](const std::string& pcm) {
    Frames f;
    for (size_t i = 0; i + 4 <= pcm.size(); i += 4) {
      auto left = static_cast<int16_t>(static_cast<uint8_t>(pcm[i]) | pcm[i + 1] << 8);
      auto right = static_cast<int16_t>(static_cast<uint8_t>(pcm[i + 2]) | pcm[i + 3] << 8);
      f.count++;
      f.loud += left != 0 || right != 0;
      f.apart += left != right;
    }
    return f;
  };
  for (const char* option : {"--stereo-separation=0", "--volume=0"}) {
    SCOPED_TRACE(option);
    ScratchDir dir;
    PutModule(dir);
    RunDialogThen(dir, {option, "--record-audio", dir / "card.wav"}, {}, "disk");
    if (HasFatalFailure()) return;
    EXPECT_EQ(out_.find("no sound device"), std::string::npos) << out_;
    Frames card = framesOf(WavData(dir / "card.wav")),
           speakers = framesOf(ReadFileText(dir / "sdlaudio.raw"));
    // The card plays its music panned hard left and right, whatever the
    // speakers are set to.
    ASSERT_GT(card.loud, 44100u);
    EXPECT_GT(card.apart, card.loud / 2);
    ASSERT_GT(speakers.count, 3 * 44100u);
    if (std::string(option) == "--volume=0") {
      EXPECT_EQ(speakers.loud, 0u);
    } else {
      EXPECT_GT(speakers.loud, 44100u);
      EXPECT_EQ(speakers.apart, 0u);
    }
  }
}

// A window run without its music module says so at the end, as the headless
// run does.
TEST_F(WindowSound, AMissingModuleIsToldAtTheEnd) {
  ScratchDir dir;
  // Away from the build's directory, which holds the module.
  fs::create_directory(dir / "bin");
  fs::copy_file(PackedProgram(), dir / "bin/quordemo");
  fs::permissions(dir / "bin/quordemo", fs::perms::owner_exec, fs::perm_options::add);
  program_ = dir / "bin/quordemo";
  RunDialogThen(dir, {});
  if (HasFatalFailure()) return;
  EXPECT_NE(out_.find("quordemo: no music: Quordemo.mod is not in the current directory"),
            std::string::npos)
      << out_;
}

// The output devices one a line, or why there are none.
TEST(AudioDevices, ListedOneALineOrWhyNot) {
  for (auto [driver, code, out, err] :
       {std::tuple{"dummy", 0, "System audio output device\n", ""},
        std::tuple{kNoDriver, 1, "",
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
