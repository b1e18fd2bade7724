#include "host/terminal/text_record.h"

#include <algorithm>
#include <cstring>

#include "host/terminal/cp437.h"

namespace host {
namespace {

constexpr int kColumns = pc::kTextColumns, kRows = pc::kTextRows, kRowBytes = kColumns * 2;

bool Blank(uint8_t ch) {
  return ch == ' ' || ch == 0 || ch == 0xFF;
}

int LastFilledRow(const uint8_t* page) {
  for (int r = kRows - 1; r >= 0; r--) {
    for (int c = 0; c < kColumns; c++) {
      if (!Blank(page[r * kRowBytes + c * 2])) return r;
    }
  }
  return -1;
}

}  // namespace

// Writes cells 0..end-1 of a row on the record's line `line`. What an earlier wait wrote of the
// same line stays: only the rest follows, and cells that changed since (a typed line edited) are
// taken back with backspaces first.
void TextRecord::WriteCells(const uint8_t* row, int end, int64_t line, std::string& out) {
  std::string cells;
  for (int c = 0; c < end; c++) cells += static_cast<char>(Blank(row[c * 2]) ? ' ' : row[c * 2]);
  size_t same = 0;
  if (partialLine_ == line) {
    while (same < partial_.size() && same < cells.size() && partial_[same] == cells[same]) same++;
    for (size_t i = same; i < partial_.size(); i++) out += "\b \b";
  }
  for (size_t c = same; c < cells.size(); c++) {
    const Utf8Glyph& g = Cp437Utf8(static_cast<uint8_t>(cells[c]));
    out.append(g.bytes, static_cast<size_t>(g.length));
  }
  partialLine_ = line;
  partial_ = std::move(cells);
}

void TextRecord::WriteRow(int64_t line, const uint8_t* row, std::string& out) {
  int end = kColumns;
  while (end > 0 && Blank(row[(end - 1) * 2])) end--;
  WriteCells(row, end, line, out);
  out += '\n';
  partialLine_ = -1;
  partial_.clear();
}

// Writes the page's rows on the record's lines written_..line-1.
void TextRecord::WriteUpTo(int64_t line, std::string& out) {
  if (midLine_ && written_ < line) {
    out += '\n';
    written_++;
    midLine_ = false;
  }
  for (; written_ < line; written_++) {
    int64_t row = written_ - origin_;
    if (row >= 0 && row < kRows) {
      WriteRow(written_, page_ + row * kRowBytes, out);
    } else {
      out += '\n';
    }
  }
}

void TextRecord::Show(const pc::TextView& view, std::string& out) {
  if (view.scrolls > scrolls_) {
    // The rows that scroll off the top are finished.
    uint32_t n = view.scrolls - scrolls_;
    WriteUpTo(origin_ + std::min<uint32_t>(n, kRows), out);
    origin_ += n;
    written_ = std::max(written_, origin_);
    scrolls_ = view.scrolls;
  }
  std::memcpy(page_, view.cells, sizeof page_);
  cursorRow_ = std::clamp(view.cursorRow, 0, kRows - 1);
  cursorCol_ = std::clamp(view.cursorCol, 0, kColumns);
  WriteUpTo(origin_ + cursorRow_, out);
}

void TextRecord::Waiting(std::string& out) {
  const int64_t line = origin_ + cursorRow_;
  WriteUpTo(line, out);
  if (written_ != line) return;
  const uint8_t* row = page_ + cursorRow_ * kRowBytes;
  int end = kColumns;
  while (end > cursorCol_ && Blank(row[(end - 1) * 2])) end--;
  if (end == 0 && partialLine_ != line) return;
  WriteCells(row, end, line, out);
}

// Everything the page holds that is not written yet.
void TextRecord::Flush(std::string& out) {
  WriteUpTo(origin_ + LastFilledRow(page_) + 1, out);
}

void TextRecord::Clear(std::string& out) {
  Flush(out);
  std::memset(page_, 0, sizeof page_);
  origin_ = written_;
  cursorRow_ = cursorCol_ = 0;
}

void TextRecord::Teletype(const char* text, int length, std::string& out) {
  Flush(out);
  for (int i = 0; i < length; i++) {
    auto ch = static_cast<uint8_t>(text[i]);
    if (ch == '\r' || ch == '\a') continue;
    if (ch == '\n') {
      out += '\n';
      written_++;
      midLine_ = false;
      continue;
    }
    const Utf8Glyph& g = Cp437Utf8(ch);
    out.append(g.bytes, static_cast<size_t>(g.length));
    midLine_ = true;
  }
  // The page was written before; what the console writes next starts below
  // the teletype text.
  std::memset(page_, 0, sizeof page_);
  origin_ = written_ + (midLine_ ? 1 : 0);
  cursorRow_ = 0;
}

void TextRecord::EndLine(std::string& out) {
  Flush(out);
  if (midLine_) {
    out += '\n';
    midLine_ = false;
    written_++;
  }
}

}  // namespace host
