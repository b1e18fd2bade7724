// The 80x25 text page as a terminal shows it: the bytes that mirror text
// memory on a tty, its lines and its cursor, in the colours of
// terminal_colours.h and code page 437 as UTF-8.
#pragma once

#include <cstdint>
#include <deque>
#include <string>

#include "host/terminal/terminal_colours.h"
#include "host/terminal/text_record.h"
#include "platform/host.h"

namespace host {

// Where the bytes go: a terminal's screen, or a file or pipe that keeps a
// record (see text_record.h).
enum class TextOutput { kScreen, kRecord };

// What the terminal must be sent so that it shows the page. The page's row 0
// is the terminal line on which the program started; the terminal scrolls as
// the page scrolls; rows are reached with relative cursor movement only, so
// what stood on the terminal before the program is never touched. Every row
// is one terminal line: on a terminal narrower than 80 columns it is cut at
// the right edge, drawn with the terminal's autowrap off, never wrapped.
class TextScreen {
 public:
  // rows 0: no known height (not a tty; every line stays reachable).
  TextScreen(ColourDepth depth, int columns, int rows, TextOutput output = TextOutput::kScreen);
  void Resize(int columns, int rows);

  // The console changed the page: the changed cells, the cursor.
  void Show(const pc::TextView& view, std::string& out);
  // A retrace in text mode: when the DAC's text colours changed, the written
  // rows are shown again in the new colours.
  void Retrace(const uint8_t* text, const uint8_t* dac, std::string& out);
  // The text mode set: the terminal's screen is cleared (not its scroll-back)
  // and the page starts again at its top line.
  void Clear(std::string& out);
  // Text of the run-time library that has no place on the page (mode 13h).
  void Teletype(const char* text, int length, std::string& out);
  // At the end: the cursor to the start of a line below everything shown,
  // unless it stands at the start of one; plain colours.
  void EndLine(std::string& out);
  // The program waits for a key or a line. A screen shows everything already; a record writes
  // the cursor's row so far, so that a question can be read before it is answered.
  void Waiting(std::string& out);

 private:
  struct Row {
    uint8_t cells[pc::kTextColumns * 2];  // as shown on the terminal (character, attribute)
    int printed;                          // cells 0..printed-1 are on the terminal
    // On a terminal narrower than the page, a row the console wrote at the cursor (the
    // dialog's lines) wraps onto `height` lines; a row drawn with the page at once (the end
    // screen) is cut at the edge on one line.
    bool wraps;
    int height;
  };

  // Rows the page has scrolled off that the terminal still shows: a fade
  // darkens them with the rest.
  struct PastRow {
    int64_t line;
    Row row;
  };

  void Render(const uint8_t* cells, const uint8_t* dac, int cursorRow, int cursorCol,
              std::string& out);
  void DrawSpan(int64_t top, const Row& shape, const uint8_t* cells, int first, int last,
                std::string& out);
  int Room(const Row& row) const;
  void Place(Row& row, int r, int needed, bool atCursor);
  void ForgetUnreachable();
  void ScrollBy(uint32_t count);
  int64_t LineOf(int row) const;
  bool Reachable(int64_t line) const;
  int Visible() const;
  void MoveVertically(int64_t line, std::string& out);
  void MoveTo(int64_t line, int col, std::string& out);
  void MoveToCell(int row, int col, std::string& out);
  void Put(uint8_t ch, uint8_t attr, std::string& out);
  void Emit(uint8_t ch, std::string& out);
  void PlainColours(std::string& out);
  void ResetRows();

  TerminalColours colours_;
  TextOutput output_;
  TextRecord record_;
  int columns_, rows_;
  Row page_[25];
  std::deque<PastRow> past_;
  // Terminal lines counted from the line where the page began (0).
  int64_t origin_ = 0;   // line of page row 0
  int64_t created_ = 1;  // lines 0..created_-1 exist
  int64_t line_ = 0;     // the terminal's cursor
  int col_ = 0;
  bool pendingWrap_ = false;  // a character was written in the last column
  uint32_t scrolls_ = 0;
  int cursorRow_ = 0, cursorCol_ = 0;
  int sgrAttr_ = -1;  // the attribute the terminal draws in (-1 plain)
};

}  // namespace host
