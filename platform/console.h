// The text console: output at the cursor into text memory with scrolling at
// the bottom row, end of line, line input with echo and editing, capital
// letters and cursor placement counted from 1.
#pragma once

#include <cstdint>
#include <string>

namespace console {

// Writes text at the cursor in light grey on black (CR, LF, BS and BEL act
// as on the PC's teletype). Checks Ctrl-Break first.
void Write(const std::string& text);
void WriteChar(char c);
void WriteLn(const std::string& text = "");
// Reads a line with echo: Backspace removes the last character, Esc the whole
// line, at most 126 characters; Enter ends it and moves to the next line.
std::string ReadLn();
char UpCase(char c);
// Output of the run-time library itself (the error report, "^C"): no
// Ctrl-Break check. In graphics mode it reaches the host's teletype.
void WriteRaw(const std::string& text);
// Column and row counted from 1.
void GotoXY(int column, int row);
int WhereX();
int WhereY();

// The text page changed behind the console (a mode set, the end screen):
// tell the host.
void TextMemoryChanged();
// A text mode set: blank page, cursor home.
void ModeReset();
uint32_t Scrolls();

void ResetForTest();

}  // namespace console
