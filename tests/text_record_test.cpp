// The text page into a file or a pipe: rows written once, as plain lines, and the row the cursor
// stands in written as far as it goes while the program waits for a key, so that the question is
// there before the answer; what follows completes the same line.

#include "host/terminal/text_record.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

struct Page {
  uint8_t cells[pc::kTextPageBytes] = {};
  uint8_t dac[pc::kDacBytes] = {};
  int row = 0, col = 0;
  Page& Put(int r, int c, const char* text) {
    for (; *text; text++, c++) {
      cells[(r * pc::kTextColumns + c) * 2] = static_cast<uint8_t>(*text);
      cells[(r * pc::kTextColumns + c) * 2 + 1] = 0x07;
    }
    return *this;
  }
  Page& Cursor(int r, int c) {
    row = r;
    col = c;
    return *this;
  }
  pc::TextView View() const { return {cells, dac, row, col, 0}; }
};

struct Step {
  const char* put;  // text put at row 0 from column 0 (nullptr: none); the cursor after it
  int cursorRow;
  bool waits;         // the program then waits for a key
  const char* wrote;  // what the record gains by this step
};

TEST(TextRecord, TheCursorsRowIsWrittenSoFarWhileTheProgramWaits) {
  const Step steps[] = {
      {"Card? (Y/N) : ", 0, false, ""},      // the console wrote the question: nothing yet
      {nullptr, 0, true, "Card? (Y/N) : "},  // a key wait: the question as far as the cursor
      {nullptr, 0, true, ""},                // a second wait adds nothing
      {"Card? (Y/N) : Y", 0, false, ""},     // the echo of the answer...
      {nullptr, 1, false, "Y\n"},            // ...comes with the line end once the cursor leaves
  };
  Page page;
  host::TextRecord record;
  for (const Step& s : steps) {
    if (s.put) page.Put(0, 0, s.put);
    page.Cursor(s.cursorRow, s.put ? static_cast<int>(std::strlen(s.put)) : page.col);
    std::string out;
    record.Show(page.View(), out);
    if (s.waits) record.Waiting(out);
    EXPECT_EQ(out, s.wrote) << (s.put ? s.put : "(no change)");
  }
}

// A typed line edited after a wait wrote it: the cells taken back are erased with backspaces,
// as a terminal shows them, and the rest follows.
TEST(TextRecord, CellsChangedAfterAWaitAreTakenBack) {
  Page page;
  host::TextRecord record;
  std::string out;
  page.Put(0, 0, "Base: $22").Cursor(0, 9);
  record.Show(page.View(), out);
  record.Waiting(out);
  EXPECT_EQ(out, "Base: $22");
  out.clear();
  page.Put(0, 8, " ").Cursor(0, 8);  // Backspace
  record.Show(page.View(), out);
  record.Waiting(out);
  EXPECT_EQ(out, "\b \b");
  out.clear();
  page.Put(0, 8, "0").Cursor(1, 0);
  record.Show(page.View(), out);
  EXPECT_EQ(out, "0\n");
}

}  // namespace
