#include "host/terminal/terminal_screen.h"

#include <algorithm>
#include <cstring>

#include "host/terminal/cp437.h"

namespace host {
namespace {

constexpr int kColumns = pc::kTextColumns, kRows = pc::kTextRows;

// A cell that looks like an untouched blank: nothing drawn on black.
bool LooksBlank(const uint8_t* cell) {
  return (cell[0] == 0 || cell[0] == ' ' || cell[0] == 0xFF) && (cell[1] & 0xF0) == 0;
}

}  // namespace

TextScreen::TextScreen(ColourDepth depth, int columns, int rows, TextOutput output)
    : colours_(depth), output_(output) {
  Resize(columns, rows);
  ResetRows();
}

void TextScreen::Resize(int columns, int rows) {
  columns_ = columns > 0 ? columns : kColumns;
  rows_ = rows > 0 ? rows : 0;
}

void TextScreen::ResetRows() {
  for (Row& row : page_) {
    pc::BlankCells(row.cells, kColumns);
    row.printed = 0;
    row.wraps = false;
    row.height = 1;
  }
}

int64_t TextScreen::LineOf(int row) const {
  int64_t line = origin_;
  for (int r = 0; r < row && r < kRows; r++) line += page_[r].height;
  return line;
}

// The cells of a row the terminal has room for on one line.
int TextScreen::Visible() const {
  return std::min(columns_, kColumns);
}

// The cells of a row the terminal has room for on the lines it takes.
int TextScreen::Room(const Row& row) const {
  return row.wraps ? std::min(row.height * columns_, kColumns) : Visible();
}

// A row about to be drawn for the first time takes its shape: on a narrow terminal, text the
// console wrote at the cursor wraps. A wrapping row grows by the lines its cells need while no
// row below it is on the terminal yet (the dialog's rows come one below the other); otherwise
// it keeps its lines and what does not fit is cut.
void TextScreen::Place(Row& row, int r, int needed, bool atCursor) {
  if (row.printed == 0) {
    row.wraps = columns_ < kColumns && atCursor;
    row.height = 1;
  }
  if (!row.wraps || needed <= Room(row)) return;
  for (int below = r + 1; below < kRows; below++) {
    if (page_[below].printed > 0) return;
  }
  row.height = (std::min(needed, kColumns) + columns_ - 1) / columns_;
}

// The lines the terminal can still show: those it has not scrolled off its
// screen. Where its height is unknown, every line of the page counts.
bool TextScreen::Reachable(int64_t line) const {
  return line >= 0 && (rows_ == 0 || line >= created_ - rows_);
}

void TextScreen::PlainColours(std::string& out) {
  if (sgrAttr_ < 0) return;
  out += "\033[0m";
  sgrAttr_ = -1;
}

void TextScreen::MoveVertically(int64_t line, std::string& out) {
  if (line == line_) return;
  int64_t n = line < line_ ? line_ - line : line - line_;
  out += "\033[";
  if (n > 1) out += std::to_string(n);
  out += line < line_ ? 'A' : 'B';
  line_ = line;
  pendingWrap_ = false;
}

void TextScreen::MoveTo(int64_t line, int col, std::string& out) {
  if (line >= created_) {
    // New lines are made at the bottom, scrolling the terminal like the page.
    MoveVertically(created_ - 1, out);
    PlainColours(out);
    for (; line_ < line; line_++) out += "\r\n";
    created_ = line + 1;
    col_ = 0;
    pendingWrap_ = false;
  }
  MoveVertically(line, out);
  if (col != col_ || pendingWrap_) {
    if (col == 0) {
      out += '\r';
    } else {
      out += "\033[" + std::to_string(col + 1) + "G";
    }
    col_ = col;
    pendingWrap_ = false;
  }
}

void TextScreen::MoveToCell(int row, int col, std::string& out) {
  // Beyond a narrow terminal's edge the cursor waits in its last column.
  int64_t line = LineOf(row);
  if (page_[row].wraps) {
    col = std::min(col, Room(page_[row]) - 1);
    line += col / columns_;
    col %= columns_;
  } else {
    col = std::min(col, Visible() - 1);
  }
  if (Reachable(line)) MoveTo(line, col, out);
}

void TextScreen::Put(uint8_t ch, uint8_t attr, std::string& out) {
  // Rows are cut at the terminal's edge, so a character never follows one in
  // the last column without a cursor movement between them.
  if (sgrAttr_ != attr && colours_.Depth() != ColourDepth::kNone) {
    out += "\033[" + colours_.Sgr(attr) + "m";
    sgrAttr_ = attr;
  }
  Emit(ch, out);
}

void TextScreen::Emit(uint8_t ch, std::string& out) {
  // The terminal's cursor stays in the last column after a character there,
  // as a terminal's does, until the next character wraps it.
  const Utf8Glyph& g = Cp437Utf8(ch);
  out.append(g.bytes, static_cast<size_t>(g.length));
  if (col_ == columns_ - 1) {
    pendingWrap_ = true;
  } else {
    col_++;
  }
}

void TextScreen::ForgetUnreachable() {
  // Without a known height the terminal is a stream: keep what a tall one shows.
  constexpr size_t kMostPast = 200;
  while (!past_.empty() && (!Reachable(past_.front().line) || past_.size() > kMostPast)) {
    past_.pop_front();
  }
}

void TextScreen::ScrollBy(uint32_t count) {
  int k = static_cast<int>(std::min<uint32_t>(count, kRows));
  for (int r = 0; r < k; r++) {
    if (page_[r].printed > 0) past_.push_back({LineOf(r), page_[r]});
  }
  if (count >= static_cast<uint32_t>(kRows)) {
    origin_ = LineOf(kRows) + (count - kRows);
    ResetRows();
    ForgetUnreachable();
    return;
  }
  origin_ = LineOf(k);
  for (int r = 0; r + k < kRows; r++) page_[r] = page_[r + k];
  Row blank = page_[0];
  pc::BlankCells(blank.cells, kColumns);
  blank.printed = 0;
  blank.wraps = false;
  blank.height = 1;
  for (int r = kRows - k; r < kRows; r++) page_[r] = blank;
  ForgetUnreachable();
}

void TextScreen::DrawSpan(int64_t line, const Row& shape, const uint8_t* cells, int first, int last,
                          std::string& out) {
  // Lines the terminal has scrolled off its screen are out of reach; cells
  // beyond its right edge are not shown, or go on the next line of a row that wraps.
  last = std::min(last, Room(shape) - 1);
  const int perLine = shape.wraps ? columns_ : kColumns;
  for (int c = first; c <= last;) {
    const int64_t at = line + c / perLine;
    const int end = std::min(last, (c / perLine + 1) * perLine - 1);
    if (Reachable(at)) {
      MoveTo(at, c % perLine, out);
      for (int k = c; k <= end; k++) Put(cells[k * 2], cells[k * 2 + 1], out);
    }
    c = end + 1;
  }
}

void TextScreen::Render(const uint8_t* cells, const uint8_t* dac, int cursorRow, int cursorCol,
                        std::string& out) {
  size_t start = out.size();
  const bool recolour = colours_.Take(dac);
  if (recolour) {
    out += "\033[?25l";
    ForgetUnreachable();
    for (const PastRow& p : past_) {
      DrawSpan(p.line, p.row, p.row.cells, 0, p.row.printed - 1, out);
    }
  }
  // What each row needs drawn. A pass that changes one or two rows is the console writing at
  // the cursor; one that changes more is a page drawn at once.
  int firsts[kRows], lasts[kRows], changed = 0;
  for (int r = 0; r < kRows; r++) {
    const Row& row = page_[r];
    const uint8_t* want = cells + r * kColumns * 2;
    int first = -1, last = -1;
    // Blanks that the cursor has passed over were written (the blank after
    // a prompt's colon); other untouched blanks need not be drawn.
    int passed = r == cursorRow ? cursorCol : 0;
    for (int c = 0; c < kColumns; c++) {
      bool draw = c < row.printed ? recolour || std::memcmp(want + c * 2, row.cells + c * 2, 2) != 0
                                  : c < passed || !LooksBlank(want + c * 2);
      if (draw) {
        if (first < 0) first = c;
        last = c;
      }
    }
    firsts[r] = first;
    lasts[r] = last;
    if (first >= 0 && row.printed == 0) changed++;
  }
  for (int r = 0; r < kRows; r++) {
    Row& row = page_[r];
    const uint8_t* want = cells + r * kColumns * 2;
    int first = firsts[r], last = lasts[r];
    if (first < 0) continue;
    // The cursor after a row's last cell waits in the last column, as a terminal's does, until
    // the next character takes the row onto a new line.
    Place(row, r, last + 1, changed <= 2);
    last = std::min(last, Room(row) - 1);
    if (first > last) continue;
    DrawSpan(LineOf(r), row, want, first, last, out);
    std::memcpy(row.cells + first * 2, want + first * 2, static_cast<size_t>(last - first + 1) * 2);
    row.printed = std::max(row.printed, last + 1);
  }
  MoveToCell(cursorRow, cursorCol, out);
  PlainColours(out);
  if (recolour) out += "\033[?25h";
  // A narrow terminal draws the cut rows with its autowrap off, and has it
  // back on as soon as they are drawn.
  if (Visible() < kColumns && out.size() > start) {
    out.insert(start, "\033[?7l");
    out += "\033[?7h";
  }
}

void TextScreen::Waiting(std::string& out) {
  if (output_ == TextOutput::kRecord) record_.Waiting(out);
}

void TextScreen::Show(const pc::TextView& view, std::string& out) {
  if (output_ == TextOutput::kRecord) return record_.Show(view, out);
  if (view.scrolls > scrolls_) ScrollBy(view.scrolls - scrolls_);
  scrolls_ = view.scrolls;
  cursorRow_ = std::clamp(view.cursorRow, 0, kRows - 1);
  cursorCol_ = std::clamp(view.cursorCol, 0, kColumns - 1);
  Render(view.cells, view.dac, cursorRow_, cursorCol_, out);
}

void TextScreen::Retrace(const uint8_t* text, const uint8_t* dac, std::string& out) {
  // A record keeps what was written, not how it faded.
  if (output_ == TextOutput::kRecord || !colours_.Known() || !colours_.Differ(dac)) return;
  Render(text, dac, cursorRow_, cursorCol_, out);
}

void TextScreen::Clear(std::string& out) {
  if (output_ == TextOutput::kRecord) return record_.Clear(out);
  PlainColours(out);
  out += "\033[2J\033[H";
  origin_ = 0;
  created_ = 1;
  line_ = 0;
  col_ = 0;
  pendingWrap_ = false;
  cursorRow_ = cursorCol_ = 0;
  ResetRows();
  past_.clear();
}

void TextScreen::EndLine(std::string& out) {
  if (output_ == TextOutput::kRecord) return record_.EndLine(out);
  PlainColours(out);
  if (line_ != created_ - 1 || col_ != 0 || pendingWrap_) {
    MoveVertically(created_ - 1, out);
    out += "\r\n";
    line_ = created_++;
    col_ = 0;
    pendingWrap_ = false;
  }
}

void TextScreen::Teletype(const char* text, int length, std::string& out) {
  if (output_ == TextOutput::kRecord) return record_.Teletype(text, length, out);
  PlainColours(out);
  for (int i = 0; i < length; i++) {
    auto ch = static_cast<uint8_t>(text[i]);
    switch (ch) {
      case '\r':
        out += '\r';
        col_ = 0;
        pendingWrap_ = false;
        break;
      case '\n':
        out += '\n';
        line_++;
        created_ = std::max(created_, line_ + 1);
        pendingWrap_ = false;
        break;
      case '\b':
        out += '\b';
        if (col_ > 0 && !pendingWrap_) col_--;
        pendingWrap_ = false;
        break;
      case '\a':
        break;
      default: {
        if (pendingWrap_) {
          line_++;
          created_ = std::max(created_, line_ + 1);
          col_ = 0;
          pendingWrap_ = false;
        }
        Emit(ch, out);
      }
    }
  }
}

}  // namespace host
