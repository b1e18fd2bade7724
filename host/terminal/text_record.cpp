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

void TextRecord::WriteRow(const uint8_t* row, std::string& out) {
  int end = kColumns;
  while (end > 0 && Blank(row[(end - 1) * 2])) end--;
  for (int c = 0; c < end; c++) {
    const Utf8Glyph& g = Cp437Utf8(row[c * 2]);
    out.append(g.bytes, static_cast<size_t>(g.length));
  }
  out += '\n';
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
      WriteRow(page_ + row * kRowBytes, out);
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
  WriteUpTo(origin_ + cursorRow_, out);
}

// Everything the page holds that is not written yet.
void TextRecord::Flush(std::string& out) {
  WriteUpTo(origin_ + LastFilledRow(page_) + 1, out);
}

void TextRecord::Clear(std::string& out) {
  Flush(out);
  std::memset(page_, 0, sizeof page_);
  origin_ = written_;
  cursorRow_ = 0;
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
