#include "resources/crunched_screen.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// The page under test is followed by guard bytes; every byte starts as kFill
// so that unwritten cells and stray writes both show.
constexpr int kGuardBytes = 64;
constexpr uint8_t kFill = 0xEE;
using Page = std::array<uint8_t, kCrunchedPageBytes + kGuardBytes>;

// Bytes after every stream that would change the screen if they were read.
const std::vector<uint8_t> kSourceGuard = {'G', 'G', 'G'};

using Bytes = std::vector<uint8_t>;

Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

Bytes Repeat(int count, Bytes unit) {
  Bytes out;
  for (int i = 0; i < count; ++i) out.insert(out.end(), unit.begin(), unit.end());
  return out;
}

// count distinct characters from `first` on.
Bytes Characters(int count, uint8_t first) {
  Bytes out;
  for (int i = 0; i < count; ++i) out.push_back(static_cast<uint8_t>(first + i));
  return out;
}

struct Cell {
  int index;  // cell number from the page start: row * 80 + column
  uint8_t character;
  uint8_t attribute;
};
using Cells = std::vector<Cell>;

Cells Same(int index, int count, uint8_t character, uint8_t attribute) {
  Cells out;
  for (int i = 0; i < count; ++i) out.push_back({index + i, character, attribute});
  return out;
}

Cells Sequence(int index, int count, uint8_t first, uint8_t attribute) {
  Cells out;
  for (int i = 0; i < count; ++i) {
    out.push_back({index + i, static_cast<uint8_t>(first + i), attribute});
  }
  return out;
}

Cells Concat(std::initializer_list<Cells> parts) {
  Cells out;
  for (const Cells& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

Page Draw(const Bytes& stream) {
  Bytes source = Join({stream, kSourceGuard});
  Page page;
  page.fill(kFill);
  DrawCrunchedScreen(source.data(), page.data(), static_cast<uint16_t>(stream.size()));
  return page;
}

Page Expected(const Cells& cells) {
  Page page;
  page.fill(kFill);
  for (const Cell& c : cells) {
    page[c.index * 2] = c.character;
    page[c.index * 2 + 1] = c.attribute;
  }
  return page;
}

// Lists the first differing cells, so a failure says where the stream went.
std::string Differences(const Page& got, const Page& want) {
  std::string out;
  int shown = 0;
  for (size_t i = 0; i < got.size() && shown < 8; i += 2) {
    if (got[i] == want[i] && got[i + 1] == want[i + 1]) continue;
    char line[96];
    std::snprintf(line, sizeof line, "  byte %zu (row %zu col %zu): got %02X/%02X want %02X/%02X\n",
                  i, i / 160, (i % 160) / 2, got[i], got[i + 1], want[i], want[i + 1]);
    out += line;
    ++shown;
  }
  return out;
}

struct DecodeCase {
  const char* name;
  Bytes stream;
  Cells cells;  // everything else stays as it was, guard bytes included
};

std::ostream& operator<<(std::ostream& os, const DecodeCase& c) {
  return os << c.name;
}

class CrunchedScreenDecode : public testing::TestWithParam<DecodeCase> {};

TEST_P(CrunchedScreenDecode, WritesExactlyTheseCells) {
  const DecodeCase& c = GetParam();
  Page got = Draw(c.stream);
  Page want = Expected(c.cells);
  EXPECT_TRUE(got == want) << Differences(got, want);
}

const DecodeCase kDecodeCases[] = {
    {"LengthZeroWritesNothing", {}, {}},
    {"CharactersRunFromColumn79IntoTheNextRowInAttribute0", Characters(83, 33),
     Sequence(0, 83, 33, 0x00)},
    {"EightyCharactersThenNewRowGoOnAtTheNextRowStart", Join({Repeat(80, {'a'}), {24, 'B'}}),
     Concat({Same(0, 80, 'a', 0), Same(80, 1, 'B', 0)})},
    {"TwoNewRowsLeaveOneRowUnwritten", Join({Repeat(80, {'a'}), {24, 24, 'B'}}),
     Concat({Same(0, 80, 'a', 0), Same(160, 1, 'B', 0)})},
    {"NewRowAfterAPartialRowGoesToTheRowBelowTheRowStart", Join({Repeat(10, {'a'}), {24, 'B'}}),
     Concat({Same(0, 10, 'a', 0), Same(80, 1, 'B', 0)})},
    // The write position has run into row 1; the new row still starts at the
    // row below the row start, over the characters already there.
    {"NewRowIsCountedFromTheRowStartNotTheWritePosition",
     Join({Repeat(85, {'a'}), {24, 'B', 24, 'C'}}),
     Concat({Same(0, 85, 'a', 0), Same(80, 1, 'B', 0), Same(160, 1, 'C', 0)})},
    {"ColourCodesAndBlinkToggleBuildTheAttribute",
     {3, 'a', 17, 'b', 27, 'c', 14, 'd', 16, 'e'},
     {{0, 'a', 0x03}, {1, 'b', 0x13}, {2, 'c', 0x93}, {3, 'd', 0x9E}, {4, 'e', 0x8E}}},
    {"BackgroundCodeKeepsForegroundAndBlink",
     {15, 27, 23, 'a', 27, 'b', 0, 'c'},
     {{0, 'a', 0xFF}, {1, 'b', 0x7F}, {2, 'c', 0x70}}},
    {"BlankRunOfOneInTheCurrentAttribute", {4, 25, 0, 'x'}, {{0, ' ', 0x04}, {1, 'x', 0x04}}},
    {"BlankRunOf256", {25, 255, 'x'}, Concat({Same(0, 256, ' ', 0), Same(256, 1, 'x', 0)})},
    {"CharacterRunOfFive", {26, 4, 65, 'x'}, Concat({Same(0, 5, 'A', 0), Same(5, 1, 'x', 0)})},
    {"CharacterRunShowsCode24AsACharacterNotANewRow",
     {26, 0, 24, 'x'},
     {{0, 24, 0x00}, {1, 'x', 0x00}}},
    {"CharacterRunOperandsBelow32AreNotCodes",
     {9, 26, 27, 25, 'x'},
     Concat({Same(0, 28, 25, 0x09), Same(28, 1, 'x', 0x09)})},
    {"Codes28To31ChangeNothing",
     {5, 'a', 28, 29, 30, 31, 'b', 28, 24, 'c'},
     {{0, 'a', 0x05}, {1, 'b', 0x05}, {80, 'c', 0x05}}},
    // A run whose operands the length cuts off is not drawn, and the guard
    // bytes after the stream are not taken as its operands.
    {"BlankRunWithoutItsCountIsNotDrawn", {'a', 25}, {{0, 'a', 0}}},
    {"CharacterRunWithoutItsCountIsNotDrawn", {'a', 26}, {{0, 'a', 0}}},
    {"CharacterRunWithoutItsCharacterIsNotDrawn", {'a', 26, 3}, {{0, 'a', 0}}},
    {"LastRowRunStopsAtThePageEnd", Join({Repeat(24, {24}), {26, 255, 'x'}}),
     Same(24 * 80, 80, 'x', 0)},
    {"NewRowPastTheLastRowWritesNothing", Join({Repeat(25, {24}), {'y'}}), {}},
    // 410 new rows would bring a 16-bit row start round to byte 64 of the
    // page; the cells must stay dropped.
    {"RowStartNeverWrapsBackIntoThePage", Join({Repeat(410, {24}), {'y'}}), {}},
    // 208 runs of 256 cells are 106496 bytes of positions: past 65536, where
    // a wrapping 16-bit position would reach the page again.
    {"WritePositionNeverWrapsBackIntoThePage",
     Join({Repeat(8, {26, 255, 'x'}), Repeat(200, {26, 255, 'y'})}), Same(0, 2000, 'x', 0)},
};

INSTANTIATE_TEST_SUITE_P(Cases, CrunchedScreenDecode, testing::ValuesIn(kDecodeCases),
                         [](const testing::TestParamInfo<DecodeCase>& info) {
                           return std::string(info.param.name);
                         });

TEST(CrunchedScreen, EveryCallStartsFromAttribute0) {
  Bytes first = {12, 20, 27, 'a'};
  Bytes second = {'b'};
  Page page;
  page.fill(kFill);
  DrawCrunchedScreen(first.data(), page.data(), static_cast<uint16_t>(first.size()));
  EXPECT_EQ(page[1], 0xCC);
  DrawCrunchedScreen(second.data(), page.data(), static_cast<uint16_t>(second.size()));
  EXPECT_EQ(page[0], 'b');
  EXPECT_EQ(page[1], 0x00);
}

TEST(CrunchedScreen, LengthCountsOperandBytes) {
  // Length 4 takes the run (three bytes) and 'a', but not 'b'.
  Bytes stream = {26, 1, 'z', 'a', 'b'};
  Page page;
  page.fill(kFill);
  DrawCrunchedScreen(stream.data(), page.data(), 4);
  EXPECT_TRUE(page == Expected(Concat({Same(0, 2, 'z', 0), Same(2, 1, 'a', 0)})));
}

}  // namespace
