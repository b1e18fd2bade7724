// The real program on a pseudo-terminal: the exact dialog bytes, Ctrl-C, the
// fade and an error in mode 13h, signals, and the tty's modes restored on
// every way out.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/pty.h"
#include "tests/support/scratch_dir.h"

namespace {

struct Child {
  Pty pty;
  pid_t pid = -1;
  std::string out;
  termios before{};
  ScratchDir scratch;
  std::filesystem::path dir = scratch.path;

  // How the child is started: its terminal's width, more environment, and
  // standard output into a file instead of the terminal.
  struct Setup {
    const char* videoDriver = "dummy";  // SDL_VIDEODRIVER; null: none named
    int columns = 80;
    std::vector<std::string> env;
    bool outputToFile = false;
  };

  Child() : Child(Setup{}) {}
  explicit Child(const char* videoDriver) : Child(Driver(videoDriver)) {}
  static Setup Driver(const char* videoDriver) {
    Setup s;
    s.videoDriver = videoDriver;
    return s;
  }
  explicit Child(const Setup& setup) : pty(setup.columns, 25) {
    tcgetattr(pty.slave, &before);
    ChildSetup child;
    child.program = QUOR_BARE_PROGRAM;
    child.cwd = dir.string();
    child.terminal = pty.slave;
    child.closeInChild = {pty.master};
    child.defaultSignals = true;
    std::vector<std::string> env = {"COLORTERM=truecolor", "TERM=xterm-256color",
                                    "SDL_AUDIODRIVER=dummy", "PATH=/usr/bin:/bin"};
    if (setup.videoDriver) env.push_back(std::string("SDL_VIDEODRIVER=") + setup.videoDriver);
    // The setup's own entries take the place of those of the same name.
    for (const std::string& e : setup.env) {
      std::string name = e.substr(0, e.find('=') + 1);
      std::erase_if(env, [&name](const std::string& old) { return old.rfind(name, 0) == 0; });
      env.push_back(e);
    }
    if (const char* home = getenv("HOME")) env.push_back(std::string("HOME=") + home);
    child.env = env;
    // Standard error always into its file; standard output there when asked.
    child.err = kIntoFile;
    if (setup.outputToFile) child.out = kIntoFile;
    pid = StartChild(child, scratch).pid;
  }

  ~Child() {
    if (pid > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  }

  // Reads until the output holds `text` (or five seconds pass).
  bool WaitFor(const std::string& text) {
    for (int i = 0; i < 500 && out.find(text) == std::string::npos; i++) out += pty.Drain(10);
    return out.find(text) != std::string::npos;
  }
  // Waits for the end: the exit code, or 128 + the signal.
  int Wait() {
    int status = 0;
    for (int i = 0; i < 500; i++) {
      out += pty.Drain(5);
      if (waitpid(pid, &status, WNOHANG) == pid) {
        pid = -1;
        out += pty.Drain(5);
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
    }
    return -1;
  }
  std::string Stdout() const {
    std::ifstream in(dir / "out", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // Waits (five seconds at most) until the program has put its terminal
  // into raw mode, and answers the modes it found.
  termios RawModes() const {
    termios now{};
    for (int i = 0; i < 500; i++) {
      tcgetattr(pty.slave, &now);
      if ((now.c_lflag & ICANON) == 0) break;
      usleep(10000);
    }
    return now;
  }
  bool ModesRestored() const {
    termios after;
    tcgetattr(pty.slave, &after);
    return SameModes(before, after);
  }
};

const std::string kGrey = "\x1b[0;38;2;170;170;170;48;2;0;0;0m";
const std::string kPlain = "\x1b[0m";

std::string Shown(const std::string& text) {
  return kGrey + text + kPlain;
}

// The N path, byte for byte, and Ctrl-C at its last key wait.
TEST(TerminalProgram, DialogBytesAndCtrlC) {
  Child c;
  ASSERT_TRUE(c.WaitFor("(Y/N) : ")) << c.out;
  c.pty.Type("n");
  ASSERT_TRUE(c.WaitFor("compatible.")) << c.out;
  c.pty.Type("\x03");
  EXPECT_EQ(c.Wait(), 255);
  std::string want =
      Shown("Quorlax Promo - Vantor `96") + "\r\n\r\n" +
      Shown("Until I find out how to work out if you`re running in Windows, it leaves me to") +
      "\r\n" + Shown("say, \"This demo doesn`t run very well under Windows!\".") + "\r\n\r\n" +
      Shown("Is your PC graced with the wondrous Audio device that is a Soundcard? (Y/N) : ") +
      Shown("N") + "\r\n\r\n" +
      Shown("No Soundcard!  Are you mad or at least poor, go buy one now!  Well after you") +
      "\r\n" + Shown("have watched my demo.  Make sure it is at least SoundBlaster compatible.") +
      "\r\n" + Shown("^C") + "\r\n" + "\x1b[0m\x1b[?25h";
  EXPECT_EQ(c.out, want);
  EXPECT_TRUE(c.ModesRestored());
}

// After the dialog the text fades on the terminal, in place, then the show
// enters mode 13h; without its data files (the bare program in an empty
// directory) it stops there with a run-time error, which reaches the
// terminal in its own colours.
TEST(TerminalProgram, FadeThenErrorInGraphicsMode) {
  Child c;
  ASSERT_TRUE(c.WaitFor("(Y/N) : ")) << c.out;
  c.pty.Type("n");
  ASSERT_TRUE(c.WaitFor("compatible.")) << c.out;
  size_t dialogEnd = c.out.size();
  c.pty.Type("x");
  EXPECT_EQ(c.Wait(), 2);
  EXPECT_TRUE(c.ModesRestored());
  std::string after = c.out.substr(dialogEnd);
  // Passes of the fade, each from the top row the dialog wrote (nine rows
  // above the cursor): the grey of pass 1 (6-bit 41), ..., black.
  EXPECT_EQ(after.find("\x1b[?25l\x1b[9A\x1b[0;38;2;166;166;166;48;2;0;0;0mQuorlax Promo - "
                       "Vantor `96\x1b[2B\rUntil I find"),
            0u);
  EXPECT_NE(after.find("\x1b[0;38;2;0;0;0;48;2;0;0;0mQuorlax"), std::string::npos);
  EXPECT_EQ(after.find("\x1b[2J"), std::string::npos);
  EXPECT_EQ(after.find("\x1b[J"), std::string::npos);
  size_t error = after.find("Runtime error 2 at ");
  ASSERT_NE(error, std::string::npos) << after;
  EXPECT_EQ(after.find("\r\n"), error + 29) << "no line made before";
  // The colours in effect are the terminal's own.
  EXPECT_EQ(after.substr(after.rfind("\x1b[0", error), 4), kPlain);
  EXPECT_EQ(after.substr(error + 28), ".\r\n\x1b[0m\x1b[?25h");
}

// Bytes that are no keys change nothing; the dialog goes on.
TEST(TerminalProgram, NoiseIsNoKey) {
  Child c;
  ASSERT_TRUE(c.WaitFor("(Y/N) : ")) << c.out;
  c.pty.Type(std::string("\xff\xfe\x00\x1b[999;999X\x1b[<1;2;3M\xc3\x1b[[z\x80", 27));
  c.pty.Type("n");
  ASSERT_TRUE(c.WaitFor("compatible.")) << c.out;
  EXPECT_NE(c.out.find(Shown("N") + "\r\n\r\n"), std::string::npos);
  c.pty.Type("\x03");
  EXPECT_EQ(c.Wait(), 255);
  EXPECT_TRUE(c.ModesRestored());
}

// A base address that is no number: the error line, exit code 106.
TEST(TerminalProgram, RunTimeError106) {
  Child c;
  ASSERT_TRUE(c.WaitFor("(Y/N) : ")) << c.out;
  c.pty.Type("yy3");
  ASSERT_TRUE(c.WaitFor("(Common)) : ")) << c.out;
  c.pty.Type("220h\r");
  EXPECT_EQ(c.Wait(), 106);
  size_t at = c.out.find("Runtime error 106 at ");
  ASSERT_NE(at, std::string::npos) << c.out;
  EXPECT_EQ(c.out.substr(at + 30), ".\x1b[0m\r\n\x1b[0m\x1b[?25h");
  EXPECT_TRUE(c.ModesRestored());
}

// SIGTERM, SIGHUP, every other signal that would end the program, and a
// crash's signal sent by another process at a key wait: the tty's modes,
// colours and cursor come back, and the shell's prompt starts on a line of
// its own.
TEST(TerminalProgram, SignalsRestoreTheTerminal) {
  for (int sig : {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGUSR1, SIGUSR2, SIGSEGV, SIGABRT}) {
    SCOPED_TRACE(sig);
    Child c;
    ASSERT_TRUE(c.WaitFor("(Y/N) : ")) << c.out;
    kill(c.pid, sig);
    EXPECT_EQ(c.Wait(), 255);
    EXPECT_TRUE(c.ModesRestored());
    std::string tail = c.out.substr(c.out.rfind("(Y/N) : "));
    EXPECT_EQ(tail, "(Y/N) : " + kPlain + "\r\n\x1b[0m\x1b[?25h");
  }
}

// A stop gives the shell its terminal back as it was; going on takes the
// keys again.
TEST(TerminalProgram, StopAndContinue) {
  Child c;
  ASSERT_TRUE(c.WaitFor("(Y/N) : ")) << c.out;
  kill(c.pid, SIGTSTP);
  int status = 0;
  ASSERT_EQ(waitpid(c.pid, &status, WUNTRACED), c.pid);
  ASSERT_TRUE(WIFSTOPPED(status));
  EXPECT_TRUE(c.ModesRestored());
  kill(c.pid, SIGCONT);
  EXPECT_EQ(c.RawModes().c_lflag & (ICANON | ECHO), 0u);
  c.pty.Type("n");
  EXPECT_TRUE(c.WaitFor("compatible.")) << c.out;
  c.pty.Type("\x03");
  EXPECT_EQ(c.Wait(), 255);
  EXPECT_TRUE(c.ModesRestored());
}

// Without a window there is no show: one line on stderr, exit code 1, and
// the terminal untouched, before the dialog begins. Also when the display
// named is not there: that is asked before the window's slow start, which
// goes beside the dialog.
TEST(TerminalProgram, NoDisplayEndsBeforeTheDialog) {
  struct Case {
    const char* videoDriver;
    std::vector<std::string> env;
  };
  const Case cases[] = {
      {"no-such-driver", {}},
      {nullptr, {}},
      // Display numbers no X server here serves, a compositor that is not there.
      {nullptr, {"DISPLAY=:4093"}},
      {"x11", {"DISPLAY=:4093"}},
      {nullptr, {"WAYLAND_DISPLAY=quordemo-no-compositor", "XDG_RUNTIME_DIR=/tmp"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.env.empty() ? std::string(k.videoDriver ? k.videoDriver : "nothing") : k.env[0]);
    Child::Setup setup;
    setup.videoDriver = k.videoDriver;
    setup.env = k.env;
    Child c(setup);
    EXPECT_EQ(c.Wait(), 1);
    EXPECT_EQ(c.out, "");
    EXPECT_TRUE(c.ModesRestored());
    std::ifstream err(c.dir / "err");
    std::string line;
    std::getline(err, line);
    EXPECT_EQ(line, "quordemo: no display for the window; use --headless to run without one");
    EXPECT_FALSE(std::getline(err, line));
  }
}

// The terminal closes under the program: it ends the clean way.
TEST(TerminalProgram, HangUpEndsTheProgram) {
  Child c;
  ASSERT_TRUE(c.WaitFor("(Y/N) : ")) << c.out;
  close(c.pty.master);
  c.pty.master = -1;
  int status = 0;
  pid_t ended = 0;
  for (int i = 0; i < 500 && (ended = waitpid(c.pid, &status, WNOHANG)) == 0; i++) usleep(10000);
  ASSERT_EQ(ended, c.pid);
  c.pid = -1;
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 255);
}

// On a terminal narrower than the page the program draws with autowrap off
// and leaves it on however it ends: Ctrl-C, a run-time error, a signal, a
// crash.
TEST(TerminalProgram, NarrowTerminalHasItsAutowrapBackOnEveryWayOut) {
  struct Case {
    const char* name;
    const char* keys;  // typed once the first question shows
    int sig;           // or sent then
    int code;
  } cases[] = {{"ctrl-c", "n\x03", 0, 255},
               {"error 106", "yy3", 0, 106},
               {"SIGTERM", "", SIGTERM, 255},
               {"SIGSEGV sent", "", SIGSEGV, 255}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Child::Setup narrow;
    narrow.columns = 60;
    Child c(narrow);
    ASSERT_TRUE(c.WaitFor("Audio device that is a S")) << c.out;
    c.pty.Type(k.keys);
    if (k.code == 106) {
      ASSERT_TRUE(c.WaitFor("(Common)) : ")) << c.out;
      c.pty.Type("220h\r");
    }
    if (k.sig) kill(c.pid, k.sig);
    EXPECT_EQ(c.Wait(), k.code);
    EXPECT_TRUE(c.ModesRestored());
    size_t off = c.out.rfind("\x1b[?7l"), on = c.out.rfind("\x1b[?7h");
    ASSERT_NE(off, std::string::npos) << c.out;
    ASSERT_NE(on, std::string::npos) << c.out;
    EXPECT_GT(on, off);
    // The dialog's rows wrap at the edge: the first question's text breaks
    // at column 60 and goes on at the start of the next line, where it can be
    // read and answered.
    EXPECT_NE(c.out.find("Is your PC graced with the wondrous Audio device that is a S\x1b"),
              std::string::npos);
    EXPECT_NE(c.out.find("m\r\n\x1b[0;38;2;170;170;170;48;2;0;0;0moundcard? (Y/N) : "),
              std::string::npos)
        << c.out;
  }
}

// NO_COLOR on a terminal: the dialog without a colour sequence, the page
// still kept in place.
TEST(TerminalProgram, NoColourMeansNoColourSequences) {
  Child::Setup setup;
  setup.env = {"NO_COLOR=1"};
  Child c(setup);
  ASSERT_TRUE(c.WaitFor("(Y/N) : ")) << c.out;
  c.pty.Type("n");
  ASSERT_TRUE(c.WaitFor("compatible.")) << c.out;
  c.pty.Type("\x03");
  EXPECT_EQ(c.Wait(), 255);
  EXPECT_TRUE(c.ModesRestored());
  for (size_t at = c.out.find("\x1b["); at != std::string::npos; at = c.out.find("\x1b[", at + 1)) {
    size_t end = c.out.find_first_not_of("0123456789;?", at + 2);
    ASSERT_NE(end, std::string::npos);
    EXPECT_NE(c.out[end], 'm') << "a colour sequence at " << at;
  }
  EXPECT_NE(c.out.find("Quorlax Promo - Vantor `96\r\n\r\nUntil I find out"), std::string::npos)
      << c.out;
}

// TERM=dumb: a terminal that understands no escape sequence gets none, only
// the dialog's lines; the question stands there before it is answered.
TEST(TerminalProgram, DumbTerminalGetsNoEscapeSequence) {
  Child::Setup setup;
  setup.env = {"TERM=dumb"};
  Child c(setup);
  ASSERT_EQ(c.RawModes().c_lflag & ICANON, 0u);
  ASSERT_TRUE(c.WaitFor("Soundcard? (Y/N) : ")) << c.out;
  c.pty.Type("n");
  ASSERT_TRUE(c.WaitFor("compatible.")) << c.out;
  c.pty.Type("\x03");
  EXPECT_EQ(c.Wait(), 255);
  EXPECT_TRUE(c.ModesRestored());
  EXPECT_EQ(c.out.find('\x1b'), std::string::npos) << c.out;
  EXPECT_NE(c.out.find("(Y/N) : N"), std::string::npos) << c.out;
}

// Standard output into a file: the dialog as plain text lines, typed answers
// included, without an escape sequence or a carriage return.
TEST(TerminalProgram, OutputIntoAFileIsPlainText) {
  Child::Setup setup;
  setup.outputToFile = true;
  Child c(setup);
  // A row is written once the cursor has left it, and as far as it goes
  // while the program waits for a key: the question can be read before it is
  // answered. Keys are typed once the terminal is in raw mode.
  ASSERT_EQ(c.RawModes().c_lflag & ICANON, 0u);
  for (int i = 0; i < 500 && c.Stdout().find("(Y/N) : ") == std::string::npos; i++) {
    usleep(10000);
  }
  ASSERT_NE(c.Stdout().find("Soundcard? (Y/N) : "), std::string::npos) << c.Stdout();
  c.pty.Type("n");
  for (int i = 0; i < 500 && c.Stdout().find("compatible.") == std::string::npos; i++) {
    usleep(10000);
  }
  c.pty.Type("\x03");
  EXPECT_EQ(c.Wait(), 255);
  EXPECT_TRUE(c.ModesRestored());
  EXPECT_EQ(c.out, "") << "nothing on the terminal";
  EXPECT_EQ(c.Stdout(),
            "Quorlax Promo - Vantor `96\n\n"
            "Until I find out how to work out if you`re running in Windows, it leaves me to\n"
            "say, \"This demo doesn`t run very well under Windows!\".\n\n"
            "Is your PC graced with the wondrous Audio device that is a Soundcard? (Y/N) : N\n\n"
            "No Soundcard!  Are you mad or at least poor, go buy one now!  Well after you\n"
            "have watched my demo.  Make sure it is at least SoundBlaster compatible.\n"
            "^C\n");
}

}  // namespace
