// The terminal's share of the text fade: one pass shows every written row
// again in the faded colours, built and written with one write(2). It must
// stay far inside one retrace period (14.3 ms); the aim is under 2 ms. The
// terminal is a real pseudo-terminal, read on the other side as a terminal
// emulator would, so that the pass pays for the tty's checks and its write.
#include <benchmark/benchmark.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include "demo/sound_dialog.h"
#include "host/headless.h"
#include "host/tty/terminal.h"
#include "platform/bios.h"
#include "platform/console.h"
#include "platform/dos.h"
#include "platform/keyboard.h"
#include "platform/pc.h"
#include "platform/retrace.h"
#include "platform/vga.h"
#include "resources/crunched_screen.h"
#include "resources/end_screen_data.h"
#include "tests/support/machine.h"

namespace {

// The page as the longest dialog leaves it (it has scrolled), or the end
// screen, which fills 23 rows with colours.
void MakePage(bool endScreen) {
  ResetPc("y,y,3,$,2,2,0,enter,5,7,x");
  if (endScreen) {
    DrawCrunchedScreen(EndScreenData, vga::TextMemory(), EndScreenLength);
  } else {
    try {
      RunSoundDialog();
    } catch (const dos::ProgramEnd&) {
    }
  }
}

void BM_TerminalFadePass(benchmark::State& state) {
  bool endScreen = state.range(0) != 0;
  auto depth = static_cast<host::ColourDepth>(state.range(1));
  MakePage(endScreen);
  int master = -1, slave = -1;
  winsize size{};
  size.ws_col = 80;
  size.ws_row = 25;
  if (openpty(&master, &slave, nullptr, nullptr, &size) != 0) {
    state.SkipWithError("no pseudo-terminal");
    return;
  }
  // The emulator's side: everything written is read away at once.
  std::atomic<bool> done{false};
  std::thread reader([&] {
    char buf[65536];
    pollfd p{master, POLLIN, 0};
    while (!done) {
      if (poll(&p, 1, 20) > 0 && read(master, buf, sizeof buf) <= 0) break;
    }
  });
  host::Terminal terminal(slave, slave, depth);
  terminal.Resize(80, 25);
  uint8_t dac[768];
  bios::DefaultPalette(bios::kTextMode, dac);
  pc::TextView view{vga::TextMemory(), dac, endScreen ? 23 : console::WhereY() - 1, 0, 0};
  terminal.Show(view);
  uint8_t faded[768];
  int pass = 0;
  for (auto _ : state) {
    pass = pass % 63 + 1;
    for (int i = 0; i < 768; i++) faded[i] = static_cast<uint8_t>(std::max(0, dac[i] - pass));
    pc::Snapshot snap{bios::kTextMode, nullptr, vga::TextMemory(), faded, 0, 0};
    terminal.Retrace(snap);
  }
  done = true;
  reader.join();
  close(slave);
  close(master);
}

}  // namespace

// Arguments: page (0 dialog, 1 end screen), colour depth (0 basic, 1 cube, 2 true).
BENCHMARK(BM_TerminalFadePass)
    ->ArgsProduct({{0, 1}, {0, 1, 2}})
    ->ArgNames({"end_screen", "depth"})
    ->Unit(benchmark::kMicrosecond);
