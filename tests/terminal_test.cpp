// The terminal host on a pseudo-terminal: a pty pair driving the Terminal
// itself (raw mode, keys, signals, hang-up). The real program on one is in
// terminal_e2e_test.cpp.
#include "host/tty/terminal.h"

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
#include <memory>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/machine.h"
#include "tests/support/pty.h"
#include "tests/support/scratch_dir.h"

namespace {

using host::ColourDepth;

TEST(TerminalTty, RawModeAndRestore) {
  ResetPc();
  Pty pty;
  termios before;
  tcgetattr(pty.slave, &before);
  {
    host::Terminal t(pty.slave, pty.slave, ColourDepth::kTrueColour);
    t.Start();
    termios raw;
    tcgetattr(pty.slave, &raw);
    // With ISIG off, Ctrl-C arrives as byte 3 instead of raising a signal, and without ICRNL Enter
    // stays a carriage return.
    EXPECT_EQ(raw.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
    EXPECT_EQ(raw.c_iflag & (ICRNL | IXON), 0u);
    EXPECT_EQ(raw.c_cc[VMIN], 1);
    // Output flags must stay as found, so line feeds keep the translation the terminal already
    // had.
    EXPECT_EQ(raw.c_oflag, before.c_oflag);
    t.Restore();
    termios after;
    tcgetattr(pty.slave, &after);
    EXPECT_TRUE(SameModes(before, after));
    // Nothing was drained earlier, so this also proves that Start sent no bytes: only the colour
    // reset and the cursor-on sequence appear.
    EXPECT_EQ(pty.Drain(), "\x1b[0m\x1b[?25h");
    t.Restore();  // twice is harmless
    EXPECT_EQ(pty.Drain(10), "");
  }
}

TEST(TerminalTty, TypedKeysReachTheBiosBuffer) {
  ResetPc();
  Pty pty;
  host::Terminal t(pty.slave, pty.slave, ColourDepth::kTrueColour);
  t.Start();
  // Three keys among noise: y, cursor up, and é as the UTF-8 pair C3 A9, which becomes code page
  // 437's 0x82. The stray FF and the terminal's reply ESC [?6c must leave no key behind.
  pty.Type("y\x1b[A\xc3\xa9\xff\x1b[?6c");
  for (int i = 0; i < 20 && keyboard::Waiting() < 3; i++) t.Poll(50000);
  EXPECT_EQ(keyboard::ReadKey(), 'y');
  // An extended key takes two reads, first 0 and then its scan code.
  EXPECT_EQ(keyboard::ReadKey(), 0);
  EXPECT_EQ(keyboard::ReadKey(), keyboard::scan::kUp);
  EXPECT_EQ(keyboard::ReadKey(), 0x82);
  EXPECT_EQ(keyboard::Waiting(), 0);
  // A lone Esc once the pause has passed.
  pty.Type("\x1b");
  // Esc also begins sequences such as cursor up, so it counts as a key only after polls bring
  // nothing more.
  for (int i = 0; i < 20 && keyboard::Waiting() == 0; i++) t.Poll(50000);
  EXPECT_EQ(keyboard::ReadKey(), 27);
  pty.Type("\x03");
  for (int i = 0; i < 20 && !keyboard::BreakPending(); i++) t.Poll(50000);
  EXPECT_TRUE(keyboard::BreakPending());
  t.Restore();
  ResetPc();
}

TEST(TerminalTty, SignalsAndHangUpRequestTermination) {
  for (int sig : {SIGTERM, SIGHUP, SIGINT}) {
    ResetPc();
    Pty pty;
    host::Terminal t(pty.slave, pty.slave, ColourDepth::kTrueColour);
    t.Start();
    // raise returns after the handler has run, so the request is checked without a Poll.
    raise(sig);
    EXPECT_TRUE(dos::TerminationRequested()) << sig;
    t.Restore();
  }
  // The terminal goes away: its master side closes.
  ResetPc();
  auto pty = std::make_unique<Pty>();
  host::Terminal t(pty->slave, pty->slave, ColourDepth::kTrueColour);
  t.Start();
  close(pty->master);
  pty->master = -1;
  // Here the closed master is noticed while polling, hence the bounded loop.
  for (int i = 0; i < 20 && !dos::TerminationRequested(); i++) t.Poll(50000);
  EXPECT_TRUE(dos::TerminationRequested());
  t.Restore();
  ResetPc();
}

}  // namespace
