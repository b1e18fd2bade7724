// The text page on a terminal: the bytes sent, checked cell for cell against a
// small terminal emulator of the test's own; the fade shown in place; the end
// screen; code page 437 as UTF-8.
#include "host/terminal/terminal_screen.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "demo/sound_dialog.h"
#include "host/terminal/cp437.h"
#include "resources/crunched_screen.h"
#include "resources/end_screen_data.h"
#include "tests/support/machine.h"
#include "video/palette.h"
#include "video/screen.h"

namespace {

using host::ColourDepth;

// ---- A terminal emulator for what the host sends: cursor movement (CUU,
// CUD, CHA, CUP home), CR, LF, BS, SGR, erase display, cursor visibility,
// autowrap (DECAWM), UTF-8 characters with the pending wrap of the last
// column, and scrolling into a scroll-back.

struct Cell {
  std::string glyph;  // empty: nothing was ever written here
  std::string sgr;    // SGR parameters in effect when written ("" plain)
};
using Line = std::vector<Cell>;

struct Emulator {
  int width, height;
  std::vector<Line> screen, scrollback;
  int row = 0, col = 0;
  bool pending = false;
  std::string sgr;
  bool cursorVisible = true;
  bool autowrap = true;
  int wraps = 0;  // characters that went on at the start of the next line
  int clears = 0, eraseLines = 0, scrollbackClears = 0;
  int pressedAtTop = 0;  // moves up beyond the screen's top line

  Emulator(int w, int h) : width(w), height(h), screen(h, Line(w)) {}

  // Lines that stood on the terminal before the program.
  void Preload(const std::vector<std::string>& lines) {
    for (const std::string& text : lines) {
      for (size_t c = 0; c < text.size() && c < static_cast<size_t>(width); c++) {
        screen[row][c].glyph = std::string(1, text[c]);
      }
      LineFeed();
    }
  }

  void LineFeed() {
    pending = false;
    if (row == height - 1) {
      scrollback.push_back(screen[0]);
      screen.erase(screen.begin());
      screen.emplace_back(width);
    } else {
      row++;
    }
  }

  // Everything from the oldest scroll-back line to the screen's last line.
  std::vector<Line> AllLines() const {
    std::vector<Line> all = scrollback;
    all.insert(all.end(), screen.begin(), screen.end());
    return all;
  }
  int CursorLine() const { return static_cast<int>(scrollback.size()) + row; }

  void Feed(const std::string& bytes) {
    for (size_t i = 0; i < bytes.size();) {
      auto b = static_cast<uint8_t>(bytes[i]);
      if (b == 0x1B) {
        ASSERT_LT(i + 1, bytes.size());
        ASSERT_EQ(bytes[i + 1], '[') << "only CSI sequences are sent";
        size_t j = i + 2;
        while (j < bytes.size() && !(bytes[j] >= 0x40 && bytes[j] <= 0x7E)) j++;
        ASSERT_LT(j, bytes.size());
        Csi(bytes.substr(i + 2, j - i - 2), bytes[j]);
        i = j + 1;
      } else if (b == '\r') {
        col = 0;
        pending = false;
        i++;
      } else if (b == '\n') {
        LineFeed();
        i++;
      } else if (b == '\b') {
        if (col > 0) col--;
        pending = false;
        i++;
      } else {
        size_t n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        ASSERT_GE(b, 0x20) << "control byte " << int(b);
        Print(bytes.substr(i, n));
        i += n;
      }
    }
  }

  void Print(const std::string& glyph) {
    if (pending) {
      col = 0;
      LineFeed();
      wraps++;
    }
    screen[row][col] = {glyph, sgr};
    if (col == width - 1) {
      // Without autowrap the last column is written over and over.
      pending = autowrap;
    } else {
      col++;
    }
  }

  void Csi(const std::string& params, char final) {
    int n = params.empty() || params[0] == '?' ? 1 : std::atoi(params.c_str());
    switch (final) {
      case 'A':
        if (row - n < 0) pressedAtTop++;
        row = std::max(0, row - n);
        pending = false;
        break;
      case 'B':
        row = std::min(height - 1, row + n);
        pending = false;
        break;
      case 'G':
        col = std::min(width - 1, n - 1);
        pending = false;
        break;
      case 'H':
        row = col = 0;
        pending = false;
        break;
      case 'J':
        if (params == "2") {
          clears++;
          for (Line& l : screen) l.assign(width, Cell{});
        } else {
          scrollbackClears++;
        }
        break;
      case 'K':
        eraseLines++;
        break;
      case 'm':
        sgr = params == "0" ? "" : params;
        break;
      case 'l':
        if (params == "?25") cursorVisible = false;
        if (params == "?7") autowrap = false;
        break;
      case 'h':
        if (params == "?25") cursorVisible = true;
        if (params == "?7") autowrap = true;
        break;
      default:
        ADD_FAILURE() << "unexpected sequence " << params << final;
    }
  }
};

// What a terminal line must show for a page row under a DAC: the character of
// every written cell in its colours; untouched blanks may stay unwritten.
void ExpectRowShown(const Line& line, const uint8_t* page, int row, const uint8_t* dac,
                    ColourDepth depth, int from = 0, int to = 80) {
  const uint8_t* cells = page + row * 160;
  for (int c = from; c < to; c++) {
    uint8_t ch = cells[c * 2], attr = cells[c * 2 + 1];
    const Cell& got = line[c - from];
    if (got.glyph.empty() && ch == ' ' && (attr & 0xF0) == 0) continue;
    const host::Utf8Glyph& g = host::Cp437Utf8(ch);
    ASSERT_EQ(got.glyph, std::string(g.bytes, g.length)) << "row " << row << " column " << c;
    ASSERT_EQ(got.sgr, host::SgrOf(attr, dac, depth)) << "row " << row << " column " << c;
  }
}

std::string LineText(const Line& line) {
  std::string s;
  for (const Cell& c : line) s += c.glyph.empty() ? " " : c.glyph;
  return s.substr(0, s.find_last_not_of(' ') + 1);
}

// ---- The PC with its console mirrored through a TextScreen to the emulator.

class MirrorHost final : public pc::Host {
 public:
  MirrorHost(std::unique_ptr<pc::Host> inner, host::TextScreen& screen, Emulator& emu)
      : inner_(std::move(inner)), screen_(screen), emu_(emu) {}
  int64_t Now() override { return inner_->Now(); }
  bool RealClock() const override { return false; }
  void WaitUntil(int64_t deadline) override { inner_->WaitUntil(deadline); }
  void WaitForKey() override { inner_->WaitForKey(); }
  void Pump() override {}
  void PolledEmpty() override { inner_->PolledEmpty(); }
  void RetraceBegins(const pc::Snapshot& snap) override { inner_->RetraceBegins(snap); }
  void ModeSet(int mode) override {
    if (mode == bios::kTextMode) Send([&](std::string& out) { screen_.Clear(out); });
  }
  void Retrace(const pc::Snapshot& snap) override {
    if (snap.mode != bios::kTextMode) return;
    std::string out;
    screen_.Retrace(snap.text, snap.dac, out);
    passes.push_back(out);
    all += out;
    emu_.Feed(out);
    if (!emu_.autowrap) batchesLeavingAutowrapOff++;
  }
  void TextChanged(const pc::TextView& view) override {
    Send([&](std::string& out) { screen_.Show(view, out); });
  }
  void TeletypeOutput(const char* text, int length) override {
    Send([&](std::string& out) { screen_.Teletype(text, length, out); });
  }
  bool OpenSound(const pc::SoundFormat&, pc::SoundPull, void*) override { return false; }
  void CloseSound() override {}
  void LockSound() override {}
  void UnlockSound() override {}
  void Shutdown() override {}

  std::vector<std::string> passes;  // bytes sent at each text-mode retrace
  std::string all;                  // every byte sent
  int batchesLeavingAutowrapOff = 0;

 private:
  template <typename F>
  void Send(F f) {
    std::string out;
    f(out);
    all += out;
    emu_.Feed(out);
    if (!emu_.autowrap) batchesLeavingAutowrapOff++;
  }
  std::unique_ptr<pc::Host> inner_;
  host::TextScreen& screen_;
  Emulator& emu_;
};

struct Mirror {
  host::TextScreen screen;
  Emulator emu;
  MirrorHost* host = nullptr;
  ColourDepth depth;

  Mirror(const std::string& keys, int width, int height, ColourDepth d = ColourDepth::kTrueColour,
         const std::vector<std::string>& before = {"$ ls", "notes.txt", "$ ./quordemo"},
         host::TextOutput output = host::TextOutput::kScreen)
      : screen(d, width, height, output), emu(width, height), depth(d) {
    ResetPc(keys);
    auto h = std::make_unique<MirrorHost>(host::CreateScriptedHeadlessHost(keys), screen, emu);
    host = h.get();
    pc::InstallHost(std::move(h));
    emu.Preload(before);
  }

  // With the terminal at least 80 columns wide every page row is one line,
  // and the row of the console's cursor is the terminal cursor's line.
  void ExpectPageShown(int firstRow = 0, int lastRow = -1) {
    int cursorRow = console::WhereY() - 1;
    if (lastRow < 0) lastRow = cursorRow;
    std::vector<Line> all = emu.AllLines();
    for (int r = firstRow; r <= lastRow; r++) {
      int line = emu.CursorLine() - (cursorRow - r);
      ASSERT_GE(line, 0);
      ExpectRowShown(all[line], vga::TextMemory(), r, vga::DacRegisters(), depth);
    }
    EXPECT_EQ(emu.col, console::WhereX() - 1);
  }
};

const std::vector<std::string> kBefore = {"$ ls", "notes.txt", "$ ./quordemo"};

void ExpectUntouched(const Emulator& emu, const std::vector<std::string>& before) {
  std::vector<Line> all = emu.AllLines();
  ASSERT_GE(all.size(), before.size());
  for (size_t i = 0; i < before.size(); i++) EXPECT_EQ(LineText(all[i]), before[i]);
}

// ---- Colours and characters.

std::string Utf8(uint8_t code) {
  const host::Utf8Glyph& g = host::Cp437Utf8(code);
  return std::string(g.bytes, g.length);
}

// The upper half agrees with the C library's own table of the code page.
TEST(TerminalCp437, UpperHalfAgreesWithIconv) {
  iconv_t cd = iconv_open("UTF-8", "CP437");
  ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1));
  for (int code = 0x80; code <= 0xFF; code++) {
    char in[1] = {static_cast<char>(code)};
    char out[8] = {};
    char* ip = in;
    char* op = out;
    size_t il = 1, ol = sizeof out;
    ASSERT_NE(iconv(cd, &ip, &il, &op, &ol), static_cast<size_t>(-1)) << code;
    EXPECT_EQ(Utf8(static_cast<uint8_t>(code)), std::string(out, op - out)) << code;
  }
  iconv_close(cd);
}

TEST(TerminalCp437, GraphicFormsOfControlCodes) {
  struct Case {
    uint8_t code;
    const char* utf8;
  } cases[] = {{0x00, " "}, {0x01, "☺"}, {0x02, "☻"}, {0x03, "♥"}, {0x07, "•"},
               {0x08, "◘"}, {0x0A, "◙"}, {0x0D, "♪"}, {0x0F, "☼"}, {0x10, "►"},
               {0x13, "‼"}, {0x14, "¶"}, {0x18, "↑"}, {0x1B, "←"}, {0x1C, "∟"},
               {0x1F, "▼"}, {0x20, " "}, {0x41, "A"}, {0x60, "`"}, {0x7E, "~"},
               {0x7F, "⌂"}, {0xB0, "░"}, {0xC9, "╔"}, {0xDB, "█"}, {0xFF, "\u00A0"}};
  for (const Case& c : cases) EXPECT_EQ(Utf8(c.code), c.utf8) << int(c.code);
  // Every code but the blank of 0 shows a character of its own.
  for (int a = 1; a < 256; a++) {
    for (int b = a + 1; b < 256; b++) {
      ASSERT_NE(host::Cp437ToUnicode(a), host::Cp437ToUnicode(b)) << a << " " << b;
    }
  }
  EXPECT_EQ(host::UnicodeToCp437(U'é'), 0x82);
  EXPECT_EQ(host::UnicodeToCp437(U'║'), 0xBA);
  EXPECT_EQ(host::UnicodeToCp437(U' '), 0x20);
  EXPECT_EQ(host::UnicodeToCp437(U'€'), -1);
}

// ---- The page on the terminal.

// A small screen: the exact bytes, colours, blink and a box character.
TEST(TerminalScreen, TinyScreenBytes) {
  ResetPc();
  uint8_t* text = vga::TextMemory();
  const uint8_t cells[] = {'A', 0x1F, 0xC9, 0x0B, 'x', 0x8C};
  std::memcpy(text, cells, sizeof cells);
  host::TextScreen screen(ColourDepth::kTrueColour, 80, 25);
  pc::TextView view{text, vga::DacRegisters(), 1, 0, 0};
  std::string out;
  screen.Show(view, out);
  EXPECT_EQ(out,
            "\x1b[0;38;2;255;255;255;48;2;0;0;170mA"
            "\x1b[0;38;2;85;255;255;48;2;0;0;0m\xE2\x95\x94"
            "\x1b[0;5;38;2;255;85;85;48;2;0;0;0mx"
            "\x1b[0m\r\n");
  // Nothing changed, nothing sent; one cell changed, one cell sent.
  out.clear();
  screen.Show(view, out);
  EXPECT_EQ(out, "");
  text[2] = 0xBB;
  screen.Show(view, out);
  EXPECT_EQ(out, "\x1b[A\x1b[2G\x1b[0;38;2;85;255;255;48;2;0;0;0m\xE2\x95\x97\x1b[B\r\x1b[0m");
}

// The dialog on terminals of several sizes and colour depths: text memory and
// the terminal agree cell for cell, and the lines above stay as they were.
TEST(TerminalScreen, DialogMirroredCellForCell) {
  struct Case {
    const char* keys;
    int width, height;
    ColourDepth depth;
  } cases[] = {
      {"n,x", 100, 40, ColourDepth::kTrueColour},
      {"n,x", 80, 25, ColourDepth::kBasic16},
      {"y,y,3,$,2,2,x,backspace,0,enter,5,7,x", 80, 25, ColourDepth::kTrueColour},
      {"y,y,3,$,2,2,0,enter,5,7,x", 120, 50, ColourDepth::kCube256},
      {"y,n,x", 80, 12, ColourDepth::kTrueColour},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    Mirror m(c.keys, c.width, c.height, c.depth, kBefore);
    ASSERT_EQ(ExitCodeOf([] { RunSoundDialog(); }), -1);
    int rows = std::min(console::WhereY(), c.height);
    m.ExpectPageShown(console::WhereY() - rows);
    if (console::Scrolls() == 0 && c.height >= 25) ExpectUntouched(m.emu, kBefore);
    EXPECT_EQ(m.emu.clears, 0);
    EXPECT_EQ(m.emu.pressedAtTop, 0);
    EXPECT_EQ(m.emu.eraseLines, 0);
    EXPECT_EQ(m.emu.scrollbackClears, 0);
  }
}

// The fade to black: every pass shows the written rows again in the faded
// colours, in place; a pass that changes no colour sends nothing.
TEST(TerminalScreen, FadeShowsInPlace) {
  Mirror m("y,n,x", 90, 30);
  ASSERT_EQ(ExitCodeOf([] { RunSoundDialog(); }), -1);
  int cursorLine = m.emu.CursorLine();
  size_t lines = m.emu.AllLines().size();
  FadeToBlack();
  WaitRetrace();  // one more retrace, after the last pass
  ASSERT_EQ(m.host->passes.size(), 65u);
  // The first pass's retrace comes before any change; the one after the
  // last pass repeats the black of the pass before.
  EXPECT_EQ(m.host->passes[0], "");
  EXPECT_EQ(m.host->passes[64], "");
  for (int p = 1; p < 64; p++) {
    EXPECT_NE(m.host->passes[p], "") << p;
    EXPECT_EQ(m.host->passes[p].find("\r\n"), std::string::npos) << "no new lines, pass " << p;
  }
  EXPECT_EQ(m.emu.CursorLine(), cursorLine);
  EXPECT_EQ(m.emu.AllLines().size(), lines);
  EXPECT_EQ(m.emu.clears + m.emu.eraseLines + m.emu.scrollbackClears, 0);
  EXPECT_TRUE(m.emu.cursorVisible);
  m.ExpectPageShown();
  // All black now, on black.
  std::vector<Line> all = m.emu.AllLines();
  EXPECT_EQ(all[m.emu.CursorLine() - 2][0].sgr, "0;38;2;0;0;0;48;2;0;0;0");
  ExpectUntouched(m.emu, kBefore);
}

// Rows the page scrolled off that a tall terminal still shows fade with the
// rest; a terminal lower than the page fades what it shows, and never moves
// above its top.
TEST(TerminalScreen, FadeOfScrolledRowsAndShortTerminals) {
  struct Case {
    int height;
  } cases[] = {{50}, {25}, {16}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.height);
    Mirror m("y,y,2,$,2,2,0,enter,5,7,x", 80, c.height, ColourDepth::kTrueColour, {});
    ASSERT_EQ(ExitCodeOf([] { RunSoundDialog(); }), -1);
    ASSERT_GT(console::Scrolls(), 0u);
    FadeToBlack();
    std::vector<Line> all = m.emu.AllLines();
    int shown = std::min(c.height, static_cast<int>(all.size()));
    for (int i = static_cast<int>(all.size()) - shown; i < static_cast<int>(all.size()); i++) {
      for (const Cell& cell : all[i]) {
        if (!cell.glyph.empty() && cell.glyph != " ") {
          ASSERT_EQ(cell.sgr, "0;38;2;0;0;0;48;2;0;0;0") << "line " << i;
        }
      }
    }
    EXPECT_EQ(m.emu.pressedAtTop, 0);
  }
}

std::string RowText(int row, int columns) {
  std::string text;
  for (int c = 0; c < columns; c++) {
    const host::Utf8Glyph& g = host::Cp437Utf8(vga::TextMemory()[row * 160 + c * 2]);
    text.append(g.bytes, g.length);
  }
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

// A terminal narrower than the page: the dialog's lines, written at the cursor, wrap at its
// width so that every question and answer can be read, and stay wrapped through the fade; the
// end screen, a page drawn at once, is cut at the right edge, one line a row. Both are drawn
// with autowrap off and left with it on.
TEST(TerminalScreen, NarrowTerminalWrapsTheDialogAndCutsTheEndScreen) {
  for (int width : {50, 60, 72}) {
    SCOPED_TRACE(width);
    Mirror m("y,n,x", width, 60, ColourDepth::kTrueColour, {});
    ASSERT_EQ(ExitCodeOf([] { RunSoundDialog(); }), -1);
    FadeToBlack();
    ASSERT_EQ(console::Scrolls(), 0u);
    std::vector<std::string> want;
    int rows = console::WhereY() - 1;
    for (int r = 0; r < rows; r++) {
      std::string text = RowText(r, 80);
      do {
        std::string line = text.substr(0, static_cast<size_t>(width));
        want.push_back(line.substr(0, line.find_last_not_of(' ') + 1));
        text.erase(0, std::min(text.size(), static_cast<size_t>(width)));
      } while (!text.empty());
    }
    std::vector<Line> all = m.emu.AllLines();
    std::vector<std::string> shown;
    for (int l = 0; l < m.emu.CursorLine() && l < static_cast<int>(all.size()); l++) {
      shown.push_back(LineText(all[l]));
    }
    EXPECT_EQ(shown, want);
    EXPECT_EQ(LineText(all[m.emu.CursorLine()]), "");

    bios::SetVideoMode(bios::kGraphicsMode);
    bios::SetVideoMode(bios::kTextMode);
    DrawCrunchedScreen(EndScreenData, vga::TextMemory(), EndScreenLength);
    console::TextMemoryChanged();
    console::GotoXY(1, 24);
    all = m.emu.AllLines();
    int top = m.emu.CursorLine() - 23;
    ASSERT_GE(top, 0);
    for (int r = 0; r < 23; r++) EXPECT_EQ(LineText(all[top + r]), RowText(r, width)) << r;

    EXPECT_EQ(m.emu.wraps, 0);
    EXPECT_EQ(m.emu.pressedAtTop, 0);
    EXPECT_EQ(m.host->batchesLeavingAutowrapOff, 0);
    EXPECT_NE(m.host->all.find("\x1b[?7l"), std::string::npos);
  }
}

// A terminal of 80 columns or more is never told about autowrap.
TEST(TerminalScreen, WideTerminalKeepsItsAutowrap) {
  Mirror m("y,n,x", 80, 25);
  ASSERT_EQ(ExitCodeOf([] { RunSoundDialog(); }), -1);
  FadeToBlack();
  EXPECT_EQ(m.host->all.find("?7"), std::string::npos);
}

// Into a file or a pipe: the page as plain lines of UTF-8 text, no escape
// sequence, no carriage return; the end screen follows below the dialog.
TEST(TerminalScreen, RecordIsPlainText) {
  Mirror m("n,x", 80, 60, ColourDepth::kTrueColour, {}, host::TextOutput::kRecord);
  ASSERT_EQ(ExitCodeOf([] { RunSoundDialog(); }), -1);
  std::vector<std::string> want;
  for (int r = 0; r < console::WhereY() - 1; r++) want.push_back(RowText(r, 80));
  bios::SetVideoMode(bios::kGraphicsMode);
  bios::SetVideoMode(bios::kTextMode);
  DrawCrunchedScreen(EndScreenData, vga::TextMemory(), EndScreenLength);
  console::TextMemoryChanged();
  console::GotoXY(1, 24);
  for (int r = 0; r < 23; r++) want.push_back(RowText(r, 80));
  std::string sent = m.host->all;
  EXPECT_EQ(sent.find('\x1b'), std::string::npos) << sent.substr(sent.find('\x1b') - 3, 40);
  EXPECT_EQ(sent.find('\r'), std::string::npos);
  std::vector<std::string> lines;
  std::istringstream in(sent);
  for (std::string line; std::getline(in, line);) {
    lines.push_back(line.substr(0, line.find_last_not_of(' ') + 1));
  }
  EXPECT_EQ(lines, want);
}

// Console output during mode 13h (the run-time error) reaches the terminal
// in its own colours, below the dialog.
TEST(TerminalScreen, TeletypeOutputInPlainColours) {
  Mirror m("n,x", 80, 25);
  ASSERT_EQ(ExitCodeOf([] { RunSoundDialog(); }), -1);
  bios::SetVideoMode(bios::kGraphicsMode);
  int line = m.emu.CursorLine();
  EXPECT_EQ(ExitCodeOf([] { dos::RunError(2); }), 2);
  std::vector<Line> all = m.emu.AllLines();
  EXPECT_EQ(LineText(all[line]).rfind("Runtime error 2 at ", 0), 0u);
  EXPECT_EQ(all[line][0].sgr, "");
  EXPECT_EQ(m.emu.CursorLine(), line + 1);
  EXPECT_EQ(m.emu.col, 0);
}

// The end screen: the mode set clears the terminal's screen (not its
// scroll-back), the screen appears from the top row, the cursor waits below
// it in column 1 of row 24. On a low terminal it runs top to bottom into the
// scroll-back, nothing cut.
TEST(TerminalScreen, EndScreen) {
  for (int height : {25, 40, 18}) {
    SCOPED_TRACE(height);
    Mirror m("n,x", 80, height);
    ASSERT_EQ(ExitCodeOf([] { RunSoundDialog(); }), -1);
    size_t before = m.host->all.size();
    bios::SetVideoMode(bios::kGraphicsMode);
    bios::SetVideoMode(bios::kTextMode);
    DrawCrunchedScreen(EndScreenData, vga::TextMemory(), EndScreenLength);
    console::TextMemoryChanged();
    console::GotoXY(1, 24);
    std::string sent = m.host->all.substr(before);
    EXPECT_EQ(sent.rfind("\x1b[2J\x1b[H", 0), 0u) << "clear first";
    EXPECT_EQ(m.emu.clears, 1);
    EXPECT_EQ(m.emu.scrollbackClears, 0);
    std::vector<Line> all = m.emu.AllLines();
    // The first line after the clear is the screen's top line then.
    int top = m.emu.CursorLine() - 23;
    ASSERT_GE(top, 0);
    for (int r = 0; r < 23; r++) {
      ExpectRowShown(all[top + r], vga::TextMemory(), r, vga::DacRegisters(),
                     ColourDepth::kTrueColour);
    }
    EXPECT_EQ(m.emu.col, 0);
    EXPECT_EQ(LineText(all[top + 23]), "");
    if (height >= 24) {
      EXPECT_EQ(m.emu.row, 23);
    }
  }
}

}  // namespace
