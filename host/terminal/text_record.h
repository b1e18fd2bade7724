// The text page written into a file or a pipe: a record, not a screen. Rows
// are written once, as plain lines of UTF-8 text (code page 437), when the
// cursor has left them; no colour, no cursor movement, no clearing.
#pragma once

#include <cstdint>
#include <string>

#include "platform/host.h"
#include "platform/screen.h"

namespace host {

class TextRecord {
 public:
  // The console changed the page.
  void Show(const pc::TextView& view, std::string& out);
  // A text mode set: what the page still holds is written, and the new page
  // starts on the line below.
  void Clear(std::string& out);
  // Text of the run-time library that has no place on the page.
  void Teletype(const char* text, int length, std::string& out);
  // At the end: everything the page holds, ending with a line end.
  void EndLine(std::string& out);
  // The program waits for a key or a line: the cursor's row is written as far as the cursor (or
  // its last character), without its line end, so that a question can be read before it is
  // answered. The row's line end and the rest come when the cursor leaves it.
  void Waiting(std::string& out);

 private:
  void WriteRow(int64_t line, const uint8_t* row, std::string& out);
  void WriteCells(const uint8_t* row, int end, int64_t line, std::string& out);
  void WriteUpTo(int64_t line, std::string& out);
  void Flush(std::string& out);

  uint8_t page_[pc::kTextPageBytes] = {};  // the page as the console left it last
  int64_t origin_ = 0;                     // the record's line of page row 0
  int64_t written_ = 0;                    // lines 0..written_-1 are in the record
  int cursorRow_ = 0;
  int cursorCol_ = 0;
  int64_t partialLine_ = -1;  // the record's line written in part (by Waiting), or -1
  std::string partial_;       // its characters written so far, one byte a cell
  uint32_t scrolls_ = 0;
  bool midLine_ = false;  // teletype text left a line unfinished
};

}  // namespace host
