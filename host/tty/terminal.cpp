#include "host/tty/terminal.h"

#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "host/clock.h"
#include "host/signals.h"

namespace host {
namespace {

// What the signal handlers need, where they can reach it without locks.
int TtyIn = -1, TtyOut = -1;
termios SavedModes, RawModes;
volatile sig_atomic_t ModesChanged = 0;
volatile sig_atomic_t Active = 0;
volatile sig_atomic_t SizeChanged = 0;
// Output to a file, a pipe or a dumb terminal is a record: nothing to
// restore there.
volatile sig_atomic_t OutIsTty = 0;
// A terminal narrower than the page, whose autowrap the drawing turns off.
volatile sig_atomic_t Narrow = 0;
// Colours were sent (not with NO_COLOR).
volatile sig_atomic_t Coloured = 0;
constexpr char kPlainColours[] = "\033[0m";
constexpr char kCursorOn[] = "\033[?25h";
constexpr char kAutowrapOn[] = "\033[?7h";

// Async-signal-safe: colours, cursor and (on a narrow terminal) autowrap as
// the shell expects them.
void WriteRestoreBytes() {
  if (TtyOut < 0 || !OutIsTty) return;
  ssize_t n = 0;
  if (Coloured) n = write(TtyOut, kPlainColours, sizeof kPlainColours - 1);
  n = write(TtyOut, kCursorOn, sizeof kCursorOn - 1);
  if (Narrow) n = write(TtyOut, kAutowrapOn, sizeof kAutowrapOn - 1);
  (void)n;
}

struct sigaction OldWinch, OldStop;

// TERM=dumb: a terminal that takes no escape sequences, only text.
bool DumbTerminal() {
  const char* term = std::getenv("TERM");
  return term && std::strcmp(term, "dumb") == 0;
}

// Async-signal-safe: a write of fixed bytes and tcsetattr.
void RestoreTty() {
  if (!Active) return;
  Active = 0;
  WriteRestoreBytes();
  if (ModesChanged) {
    tcsetattr(TtyIn, TCSANOW, &SavedModes);
    ModesChanged = 0;
  }
}

// A stop (kill -TSTP) hands the shell its terminal as it was; going on takes
// the keys back.
void OnStop(int) {
  int saved = errno;
  bool active = Active;
  if (active) {
    WriteRestoreBytes();
    if (ModesChanged) tcsetattr(TtyIn, TCSANOW, &SavedModes);
  }
  raise(SIGSTOP);
  if (active && ModesChanged) tcsetattr(TtyIn, TCSANOW, &RawModes);
  SizeChanged = 1;
  errno = saved;
}

void OnResize(int) {
  SizeChanged = 1;
}
void AtExit() {
  RestoreTty();
}

void Handle(int sig, void (*handler)(int), int flags, struct sigaction* old) {
  struct sigaction sa {};
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = flags;
  sigaction(sig, &sa, old);
}

}  // namespace

Terminal::Terminal(int inFd, int outFd, ColourDepth depth)
    : in_(inFd),
      out_(outFd),
      outIsTty_(isatty(outFd) == 1 && !DumbTerminal()),
      coloured_(outIsTty_ && depth != ColourDepth::kNone),
      screen_(depth, 80, 0, outIsTty_ ? TextOutput::kScreen : TextOutput::kRecord) {
  QuerySize();
}

std::unique_ptr<Terminal> Terminal::Standard() {
  return std::make_unique<Terminal>(STDIN_FILENO, STDOUT_FILENO, ColourDepthFromEnvironment());
}

bool Terminal::PersonTypes() const {
  return isatty(in_) == 1;
}

Terminal::~Terminal() {
  Restore();
}

void Terminal::QuerySize() {
  // A record has no width: only the terminal that is written to has one.
  winsize ws{};
  if (outIsTty_ && ioctl(out_, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0) {
    Resize(ws.ws_col, ws.ws_row);
  } else {
    Resize(80, 0);
  }
}

void Terminal::Resize(int columns, int rows) {
  columns_ = columns;
  if (started_) Narrow = outIsTty_ && columns < 80;
  screen_.Resize(columns, rows);
}

void Terminal::Start() {
  if (started_) return;
  started_ = true;
  TtyIn = in_;
  TtyOut = out_;
  OutIsTty = outIsTty_;
  Coloured = coloured_;
  Narrow = outIsTty_ && columns_ < 80;
  termios modes;
  if (tcgetattr(in_, &modes) == 0) {
    inputIsTty_ = true;
    SavedModes = modes;
    // Keys one by one, unseen; Ctrl-C, Ctrl-Z and Ctrl-S are keys like any
    // other. Output is left as it was, so lines that libraries write to
    // stderr still start at the left.
    modes.c_iflag &=
        ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
    modes.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    modes.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
    modes.c_cflag |= CS8;
    modes.c_cc[VMIN] = 1;
    modes.c_cc[VTIME] = 0;
    RawModes = modes;
    if (tcsetattr(in_, TCSANOW, &modes) == 0) ModesChanged = 1;
  }
  Active = 1;
  CatchEndSignals(RestoreTty);
  Handle(SIGWINCH, OnResize, SA_RESTART, &OldWinch);
  Handle(SIGTSTP, OnStop, SA_RESTART, &OldStop);
  static bool atExitSet = false;
  if (!atExitSet) {
    atExitSet = true;
    std::atexit(AtExit);
  }
}

void Terminal::Restore() {
  if (!started_) return;
  started_ = false;
  // The shell's prompt comes up at the start of a line of its own.
  screen_.EndLine(batch_);
  Send();
  RestoreTty();
  ReleaseEndSignals();
  sigaction(SIGWINCH, &OldWinch, nullptr);
  sigaction(SIGTSTP, &OldStop, nullptr);
  TtyIn = TtyOut = -1;
}

bool Terminal::Poll(int64_t timeoutUs, int alsoFd, int clockFd) {
  if (SizeChanged) {
    SizeChanged = 0;
    QuerySize();
  }
  keys_.Flush(MonotonicUs(), events_);
  Deliver();
  if (timeoutUs != 0) {
    // Output that is no screen gets the question before the answer.
    screen_.Waiting(batch_);
    if (!batch_.empty()) Send();
  }
  int64_t wait = timeoutUs;
  if (int64_t due = keys_.Deadline(); due >= 0) {
    int64_t left = std::max<int64_t>(0, due - MonotonicUs());
    wait = wait < 0 ? left : std::min(wait, left);
  }
  timespec ts{};
  if (wait >= 0) {
    ts.tv_sec = wait / 1000000;
    ts.tv_nsec = (wait % 1000000) * 1000;
  }
  pollfd fds[3];
  nfds_t count = 0;
  int input = -1, also = -1;
  if (inputOpen_) {
    input = static_cast<int>(count);
    fds[count++] = {in_, POLLIN, 0};
  }
  if (alsoFd >= 0) {
    also = static_cast<int>(count);
    fds[count++] = {alsoFd, POLLIN, 0};
  }
  if (clockFd >= 0) fds[count++] = {clockFd, POLLIN, 0};
  int n = ppoll(count ? fds : nullptr, count, wait >= 0 ? &ts : nullptr, nullptr);
  if (n > 0 && input >= 0 && (fds[input].revents & POLLNVAL)) {
    inputOpen_ = false;
  } else if (n > 0 && input >= 0 && (fds[input].revents & (POLLIN | POLLHUP | POLLERR))) {
    Read();
  }
  keys_.Flush(MonotonicUs(), events_);
  Deliver();
  return n > 0 && also >= 0 && fds[also].revents != 0;
}

void Terminal::Read() {
  uint8_t bytes[512];
  ssize_t n = read(in_, bytes, sizeof bytes);
  if (n > 0) {
    keys_.Feed(bytes, static_cast<size_t>(n), MonotonicUs(), events_);
    return;
  }
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
  // The end of input: a terminal that has gone (hang-up) ends the program;
  // input that was only a file or a pipe just has no more keys.
  inputOpen_ = false;
  if (inputIsTty_ || (n < 0 && errno == EIO)) pc::Input({pc::InputEvent::kTerminate});
}

void Terminal::Deliver() {
  for (const KeyEvent& e : events_) {
    if (e.isBreak) {
      pc::Input({pc::InputEvent::kBreak});
    } else {
      pc::Input({pc::InputEvent::kKey, e.ascii, e.scan});
    }
  }
  events_.clear();
}

void Terminal::Send() {
  size_t done = 0;
  int stalls = 0;
  while (outputOpen_ && done < batch_.size()) {
    ssize_t n = write(out_, batch_.data() + done, batch_.size() - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && errno == EAGAIN && ++stalls < 50) {
      pollfd p{out_, POLLOUT, 0};
      poll(&p, 1, 20);
    } else {
      outputOpen_ = false;  // the terminal has gone
    }
  }
  batch_.clear();
}

void Terminal::Show(const pc::TextView& view) {
  screen_.Show(view, batch_);
  Send();
}

void Terminal::Retrace(const pc::Snapshot& snap) {
  if (!snap.text || !snap.dac) return;
  // Output into a file or a pipe is a record, not a screen: the fade's
  // in-place redraws would only fill it with cursor movements.
  if (!outIsTty_) return;
  screen_.Retrace(snap.text, snap.dac, batch_);
  Send();
}

void Terminal::Clear() {
  screen_.Clear(batch_);
  Send();
}

void Terminal::Teletype(const char* text, int length) {
  screen_.Teletype(text, length, batch_);
  Send();
}

}  // namespace host
