/*
 * Keeps a cursor and writes characters straight into text memory, two bytes to a cell, then shows
 * the host the changed page. Write checks for a break before it calls Output; WriteRaw and the
 * line editor's echo go to Output directly. Outside text mode Output hands the string to the
 * host's teletype and leaves the cursor where it was. ReadLn builds its line from keys and rubs a
 * character out with backspace, blank, backspace.
 */
#include "platform/console.h"

#include "platform/bios.h"
#include "platform/host.h"
#include "platform/keyboard.h"
#include "platform/trace.h"
#include "platform/vga.h"

namespace console {
namespace {

constexpr int kColumns = pc::kTextColumns, kRows = pc::kTextRows;
constexpr int kLineMax = 126;  // a text line of 128 bytes less CR LF

int Row = 0, Col = 0;
uint32_t ScrollCount = 0;

uint8_t* Cell(int row, int col) {
  return vga::TextMemory() + (row * kColumns + col) * 2;
}

void ScrollUp() {
  uint8_t* text = vga::TextMemory();
  // The two areas overlap, so the copy must run forwards: each byte is read from one row further
  // on before that row is overwritten.
  for (int i = 0; i < (kRows - 1) * kColumns * 2; i++) text[i] = text[i + kColumns * 2];
  pc::BlankCells(Cell(kRows - 1, 0), kColumns);
  ScrollCount++;
}

void LineFeed() {
  // Row is pulled back before the scroll, so the cursor stays on the bottom row and Cell never
  // gets a row past the page.
  if (++Row == kRows) {
    Row = kRows - 1;
    ScrollUp();
  }
}

// The teletype: one character at the cursor.
void Put(char ch) {
  switch (ch) {
    case '\r':
      Col = 0;
      return;
    case '\n':
      LineFeed();
      return;
    case '\b':
      // Only the cursor moves; the character stays in its cell until it is overwritten, and column
      // 0 stops it.
      if (Col > 0) Col--;
      return;
    case '\a':
      return;
    default:
      break;
  }
  uint8_t* cell = Cell(Row, Col);
  cell[0] = static_cast<uint8_t>(ch);
  cell[1] = pc::kBlankAttribute;
  // The wrap happens as soon as the last column is filled, so Col is always a valid column for the
  // next character.
  if (++Col == kColumns) {
    Col = 0;
    LineFeed();
  }
}

void Output(const std::string& text) {
  if (bios::VideoMode() != bios::kTextMode) {
    pc::TheHost().TeletypeOutput(text.data(), static_cast<int>(text.size()));
    return;
  }
  for (char ch : text) Put(ch);
  // The host is told once per string, not once per character.
  TextMemoryChanged();
}

// One key for the line editor; extended keys are swallowed whole.
uint8_t EditorKey() {
  for (;;) {
    uint8_t k = keyboard::ReadKeyForLine();
    if (k != 0) return k;
    // A zero byte announces an extended key; its second byte is read and dropped here, or it would
    // enter the line as a character.
    keyboard::ReadKeyForLine();
  }
}

}  // namespace

void Write(const std::string& text) {
  keyboard::CheckBreak();
  Output(text);
}

void WriteChar(char c) {
  Write(std::string(1, c));
}

void WriteLn(const std::string& text) {
  Write(text + "\r\n");
}

void WriteRaw(const std::string& text) {
  pc::TheHost().RunTimeReport(text.data(), static_cast<int>(text.size()));
  Output(text);
}

std::string ReadLn() {
  std::string line;
  for (;;) {
    uint8_t k = EditorKey();
    if (k == 13) break;
    if (k == 8) {
      if (!line.empty()) {
        line.pop_back();
        Output("\b \b");
      }
    } else if (k == keyboard::kEscCode) {
      while (!line.empty()) {
        line.pop_back();
        Output("\b \b");
      }
    } else if (static_cast<int>(line.size()) < kLineMax) {
      // Control characters (Tab, Ctrl-A, ...) stay in the line as typed: to
      // a number they are blanks.
      line.push_back(static_cast<char>(k));
      Output(std::string(1, static_cast<char>(k)));
    }
  }
  Output("\r\n");
  trace::Event("line " + line);
  return line;
}

char UpCase(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}

void GotoXY(int column, int row) {
  // A position off the page leaves the cursor unmoved.
  if (column < 1 || column > kColumns || row < 1 || row > kRows) return;
  Col = column - 1;
  Row = row - 1;
  TextMemoryChanged();
}

int WhereX() {
  return Col + 1;
}
int WhereY() {
  return Row + 1;
}

void TextMemoryChanged() {
  if (bios::VideoMode() != bios::kTextMode) return;
  pc::TextView view{vga::TextMemory(), vga::DacRegisters(), Row, Col, ScrollCount};
  pc::TheHost().TextChanged(view);
}

void ModeReset() {
  Row = Col = 0;
}

uint32_t Scrolls() {
  return ScrollCount;
}

void ResetForTest() {
  Row = Col = 0;
  ScrollCount = 0;
}

}  // namespace console
