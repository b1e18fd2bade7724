// The committed files of data/: each is what its generator in tools/ makes now, byte for byte, and
// each has the properties the show's drawing and playing rest on.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;

// A file that can't be opened reads as an empty vector, not an error, so callers check the size or
// emptiness before they index into the result.
std::vector<uint8_t> ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Reads from the source tree, not the build's output, so the tests see the file as committed.
std::vector<uint8_t> DataFile(const std::string& name) {
  return ReadBytes(fs::path(QUOR_SOURCE_DIR) / "data" / name);
}

// Runs a generator from the build's tool directory; answers its exit status.
int RunTool(const std::string& tool, const std::vector<std::string>& args) {
  return RunProgram(std::string(QUOR_TOOLS_DIR) + "/" + tool, args, ".").exitCode;
}

// ---------------------------------------------------------------------------------------------
// Every committed file is its tool's output, and the tool makes the same bytes every time.

struct Generated {
  const char* tool;
  const char* file;  // from the source root
  const char* target;
};

// One test per row of the table below; each runs its tool twice into a scratch directory, so the
// committed file is only read and never overwritten.
class DataFilesGenerated : public testing::TestWithParam<Generated> {};

TEST_P(DataFilesGenerated, CommittedFileIsWhatTheToolMakes) {
  const Generated& g = GetParam();
  ScratchDir dir;
  const fs::path first = dir.path / "first";
  const fs::path second = dir.path / "second";
  ASSERT_EQ(RunTool(g.tool, {first.string()}), 0) << g.tool;
  ASSERT_EQ(RunTool(g.tool, {second.string()}), 0) << g.tool;
  std::vector<uint8_t> made = ReadBytes(first);
  // Without this, a tool that exits with 0 but writes nothing would pass the next check, as two
  // missing files both read as empty.
  ASSERT_FALSE(made.empty());
  EXPECT_EQ(made, ReadBytes(second)) << g.tool << " does not make the same bytes twice";
  EXPECT_EQ(made, ReadBytes(fs::path(QUOR_SOURCE_DIR) / g.file))
      << g.file << " is stale: cmake --build <build> --target " << g.target;
}

INSTANTIATE_TEST_SUITE_P(DataFiles, DataFilesGenerated,
                         testing::Values(Generated{"gen_font", "data/QUORDEMO.FNT", "data"},
                                         Generated{"gen_picture", "data/QUORDEMO.PCX", "data"},
                                         Generated{"gen_text", "data/QUORDEMO.TXT", "data"},
                                         Generated{"gen_module", "data/Quordemo.mod", "data"},
                                         Generated{"gen_textfont", "host/render/text_font_data.cpp",
                                                   "data_textfont"}),
                         [](const testing::TestParamInfo<Generated>& info) {
                           // GoogleTest wants parameter names without underscores, so gen_font
                           // becomes genfont. The names must also stay distinct once the
                           // underscores are gone.
                           std::string name = info.param.tool;
                           name.erase(std::remove(name.begin(), name.end(), '_'), name.end());
                           return name;
                         });

// A generator whose face is missing fails and leaves no half-made file.
TEST(DataFilesTextFont, ToolWithoutItsFaceFailsAndWritesNothing) {
  ScratchDir dir;
  const fs::path output = dir.path / "font.cpp";
  const std::string missing = (dir.path / "missing.ttf").string();
  EXPECT_NE(RunTool("gen_textfont", {output.string(), missing, missing}), 0);
  EXPECT_FALSE(fs::exists(output));
}

// ---------------------------------------------------------------------------------------------
// Font: 62 glyphs of 20x20 for the codes 32..93, column-major.

constexpr int kGlyphBytes = 400;

// Glyphs lie one after another from code 32 on, so 'A' (65) starts at byte 33 * 400 = 13200.
// Nothing is checked here: the code must be in 32..93 and the caller must have confirmed the
// font's full size.
std::set<uint8_t> GlyphColours(const std::vector<uint8_t>& font, int code) {
  auto first = font.begin() + (code - 32) * kGlyphBytes;
  return std::set<uint8_t>(first, first + kGlyphBytes);
}

TEST(DataFilesFont, HoldsSixtyTwoGlyphsOfFourHundredBytes) {
  EXPECT_EQ(DataFile("QUORDEMO.FNT").size(), 62u * kGlyphBytes);
}

TEST(DataFilesFont, LettersUseTheFontYellowsOnColour255) {
  std::vector<uint8_t> font = DataFile("QUORDEMO.FNT");
  ASSERT_EQ(font.size(), 62u * kGlyphBytes);
  // 246 is the bright body, 247 to 249 the darker yellows and 255 the background. Each glyph must
  // have 246 and 255; the shades between are allowed but not required.
  const std::set<uint8_t> allowed{246, 247, 248, 249, 255};
  for (int code = 33; code <= 90; ++code) {
    std::set<uint8_t> colours = GlyphColours(font, code);
    for (uint8_t c : colours)
      EXPECT_TRUE(allowed.count(c)) << "glyph '" << char(code) << "' uses colour " << int(c);
    EXPECT_TRUE(colours.count(246)) << "glyph '" << char(code) << "' has no bright body";
    EXPECT_TRUE(colours.count(255)) << "glyph '" << char(code) << "' has no background";
  }
}

TEST(DataFilesFont, SpaceIsBlankAndBracketsAreColourZero) {
  std::vector<uint8_t> font = DataFile("QUORDEMO.FNT");
  ASSERT_EQ(font.size(), 62u * kGlyphBytes);
  EXPECT_EQ(GlyphColours(font, ' '), std::set<uint8_t>{255});
  for (unsigned char code : {'[', '\\', ']'})
    EXPECT_EQ(GlyphColours(font, code), std::set<uint8_t>{0}) << char(code);
}

// A face without a glyph, or a rasteriser that drew one shape for all, would make look-alikes.
TEST(DataFilesFont, EveryDrawnGlyphIsDistinct) {
  std::vector<uint8_t> font = DataFile("QUORDEMO.FNT");
  ASSERT_EQ(font.size(), 62u * kGlyphBytes);
  // Whole glyphs are the keys, so insert() answers false as soon as one matches an earlier glyph
  // in all 400 bytes.
  std::set<std::vector<uint8_t>> seen;
  for (int code = 33; code <= 90; ++code) {
    auto first = font.begin() + (code - 32) * kGlyphBytes;
    EXPECT_TRUE(seen.insert(std::vector<uint8_t>(first, first + kGlyphBytes)).second)
        << "glyph '" << char(code) << "' repeats an earlier one";
  }
}

// Byte 20 * column + row: an 'L' stored row-major would show its stem along the top. The shadow
// takes the last column and row, so the body never reaches them.
TEST(DataFilesFont, GlyphsAreColumnMajorWithTheShadowLowerRight) {
  std::vector<uint8_t> font = DataFile("QUORDEMO.FNT");
  ASSERT_EQ(font.size(), 62u * kGlyphBytes);
  // 'L': a full-height stem on the left and a foot along the bottom.
  const uint8_t* glyph = font.data() + ('L' - 32) * kGlyphBytes;
  // Column 0 takes bytes 0..19 and column 1 starts at byte 20.
  auto at = [&](int column, int row) { return glyph[20 * column + row]; };
  // The stem is the leftmost column with at least 10 bright pixels; -1 stays if there is none,
  // which the assertion below reports.
  int stemColumn = -1;
  for (int column = 0; column < 20 && stemColumn < 0; ++column) {
    int bright = 0;
    for (int row = 0; row < 20; ++row) bright += at(column, row) == 246;
    if (bright >= 10) stemColumn = column;
  }
  ASSERT_GE(stemColumn, 0) << "no vertical stem in the 'L'";
  EXPECT_LT(stemColumn, 8);
  // Searched from the bottom up, for the lowest row with at least 6 bright pixels. In a transposed
  // 'L' the wide row is the stem, lying near the top, and the bound of 10 turns it away.
  int footRow = -1;
  for (int row = 19; row >= 0 && footRow < 0; --row) {
    int bright = 0;
    for (int column = 0; column < 20; ++column) bright += at(column, row) == 246;
    if (bright >= 6) footRow = row;
  }
  EXPECT_GT(footRow, 10) << "the 'L' has no foot at its bottom";
  for (int column = 0; column < 20; ++column) EXPECT_NE(at(column, 19), 246);
  for (int row = 0; row < 20; ++row) EXPECT_NE(at(19, row), 246);
}

// ---------------------------------------------------------------------------------------------
// Picture: a 320x200 PCX of 256 colours.

int Word(const std::vector<uint8_t>& b, std::size_t at) {
  // Low byte first, as PCX stores its words: 0x3F, 0x01 gives 319. The module's words are the
  // other way round and need WordBe.
  return b[at] | b[at + 1] << 8;
}

struct DecodedPicture {
  std::vector<uint8_t> pixels;
  bool runCrossesRow = false;
  std::size_t consumed = 0;
};

// Decodes the bytes between the 128-byte header and the last 769, which are the palette marker and
// 256 colours of 3 bytes. The file must be longer than 897 bytes, or the unsigned subtraction for
// the end wraps. A final run may carry the picture past 64000 pixels; it isn't clipped, so the
// callers' size check catches it.
DecodedPicture Decode(const std::vector<uint8_t>& file) {
  DecodedPicture d;
  std::size_t in = 128;
  const std::size_t end = file.size() - 769;
  while (d.pixels.size() < 64000 && in < end) {
    uint8_t b = file[in++];
    int count = 1;
    // From 192 up the byte is a run length plus 192, and the next byte is the colour: 197, 255
    // gives five pixels of 255. A single pixel of colour 192 or more therefore also needs a run,
    // of length one.
    if (b >= 192) {
      count = b - 192;
      if (in >= end) break;
      b = file[in++];
    }
    std::size_t x = d.pixels.size() % 320;
    // A run may end exactly at the row's edge: at column 318 a run of 2 is fine, one of 3 crosses.
    if (x + count > 320) d.runCrossesRow = true;
    d.pixels.insert(d.pixels.end(), count, b);
  }
  d.consumed = in - 128;
  return d;
}

// The file holds 8-bit components and the VGA registers 6-bit ones, so the low two bits are
// dropped: 255 becomes 63. Register n's red, green and blue are at 3n, 3n + 1 and 3n + 2.
std::vector<uint8_t> PaletteOf(const std::vector<uint8_t>& file) {
  std::vector<uint8_t> registers;
  for (std::size_t i = file.size() - 768; i < file.size(); ++i) registers.push_back(file[i] >> 2);
  return registers;
}

TEST(DataFilesPicture, HeaderDescribesA320By200PictureOf256Colours) {
  std::vector<uint8_t> f = DataFile("QUORDEMO.PCX");
  ASSERT_GT(f.size(), 128u + 769u);
  EXPECT_EQ(f[0], 10);  // manufacturer
  EXPECT_EQ(f[1], 5);   // version
  EXPECT_EQ(f[2], 1);   // run-length encoding
  EXPECT_EQ(f[3], 8);   // bits per pixel
  EXPECT_EQ(Word(f, 4), 0);
  EXPECT_EQ(Word(f, 6), 0);
  // The corners are inclusive: columns 0 to 319 make a width of 320.
  EXPECT_EQ(Word(f, 8), 319);
  EXPECT_EQ(Word(f, 10), 199);
  EXPECT_EQ(f[65], 1);  // planes
  EXPECT_EQ(Word(f, 66), 320);
  EXPECT_EQ(Word(f, 68), 1);  // palette type
  EXPECT_EQ(f[f.size() - 769], 12) << "palette marker";
}

TEST(DataFilesPicture, EncodedPixelsFitTheLoadersBlockAndDecodeExactly) {
  std::vector<uint8_t> f = DataFile("QUORDEMO.PCX");
  ASSERT_GT(f.size(), 128u + 769u);
  const std::size_t encoded = f.size() - 128 - 769;
  EXPECT_LT(encoded, 65535u);
  DecodedPicture d = Decode(f);
  EXPECT_EQ(d.pixels.size(), 64000u);
  // Fails both ways: on bytes left over once 64000 pixels are out, and, with the pixel count
  // above, on data that runs out early.
  EXPECT_EQ(d.consumed, encoded) << "the pixel data does not end where the palette begins";
  EXPECT_FALSE(d.runCrossesRow);
}

TEST(DataFilesPicture, RowsFrom126DownAreColour255) {
  std::vector<uint8_t> f = DataFile("QUORDEMO.PCX");
  ASSERT_GT(f.size(), 128u + 769u);
  DecodedPicture d = Decode(f);
  ASSERT_EQ(d.pixels.size(), 64000u);
  for (int y = 126; y < 200; ++y)
    for (int x = 0; x < 320; ++x) ASSERT_EQ(d.pixels[y * 320 + x], 255) << x << "," << y;
}

// The rotation flows only if the logo's upper part is drawn in the rotated registers.
TEST(DataFilesPicture, UpperLogoUsesAllEightRotatedColours) {
  std::vector<uint8_t> f = DataFile("QUORDEMO.PCX");
  ASSERT_GT(f.size(), 128u + 769u);
  DecodedPicture d = Decode(f);
  ASSERT_EQ(d.pixels.size(), 64000u);
  std::vector<int> count(256, 0);
  // The first 63 rows, 20160 pixels, are counted by colour.
  for (int i = 0; i < 63 * 320; ++i) ++count[d.pixels[i]];
  for (int c = 238; c <= 245; ++c) EXPECT_GT(count[c], 100) << "colour " << c;
}

struct Register {
  int index;
  uint8_t red, green, blue;
};

TEST(DataFilesPicture, PaletteGivesTheShowsRegistersTheirColours) {
  std::vector<uint8_t> f = DataFile("QUORDEMO.PCX");
  ASSERT_GT(f.size(), 128u + 769u);
  std::vector<uint8_t> p = PaletteOf(f);
  // Registers 238 to 245 read the same forwards and backwards, with yellow at both ends, so
  // rotating them brings no hard edge where the last meets the first.
  const Register fixed[] = {
      {100, 0, 0, 0},   {163, 15, 63, 15}, {166, 62, 62, 62}, {167, 37, 37, 37}, {168, 25, 25, 25},
      {238, 63, 63, 0}, {239, 63, 49, 0},  {240, 63, 32, 0},  {241, 63, 0, 0},   {242, 63, 0, 0},
      {243, 63, 32, 0}, {244, 63, 49, 0},  {245, 63, 63, 0},  {246, 63, 63, 0},  {247, 33, 33, 0},
      {248, 24, 24, 0}, {249, 16, 16, 0},  {250, 63, 63, 63}, {255, 0, 0, 0}};
  for (const Register& r : fixed) {
    EXPECT_EQ(p[3 * r.index], r.red) << "register " << r.index;
    EXPECT_EQ(p[3 * r.index + 1], r.green) << "register " << r.index;
    EXPECT_EQ(p[3 * r.index + 2], r.blue) << "register " << r.index;
  }
  // The bar's ramp: ever brighter greens, red and blue alike and never above green.
  for (int i = 101; i <= 163; ++i) {
    // Green is 0 at register 100 and 63 at 163, both fixed above. Rising at each of the 63 steps
    // between, it can only go up by exactly one, so register 130 has green 30.
    EXPECT_GT(p[3 * i + 1], p[3 * (i - 1) + 1]) << "register " << i;
    EXPECT_GE(p[3 * i], p[3 * (i - 1)]) << "register " << i;
    EXPECT_EQ(p[3 * i], p[3 * i + 2]) << "register " << i;
    EXPECT_LE(p[3 * i], p[3 * i + 1]) << "register " << i;
  }
}

TEST(DataFilesPicture, HeaderPaletteRepeatsTheFirstSixteenColours) {
  std::vector<uint8_t> f = DataFile("QUORDEMO.PCX");
  ASSERT_GT(f.size(), 128u + 769u);
  // Bytes 16..63 of the header are 16 colours of 3 bytes, compared at their full 8 bits, not as
  // shifted register values.
  EXPECT_TRUE(std::equal(f.begin() + 16, f.begin() + 64, f.end() - 768));
}

// ---------------------------------------------------------------------------------------------
// Scroll text: 1834 characters of codes 32..90, then CR LF.

TEST(DataFilesText, Holds1834CharactersOfTheFontThenCrLf) {
  std::vector<uint8_t> t = DataFile("QUORDEMO.TXT");
  ASSERT_EQ(t.size(), 1836u);
  for (std::size_t i = 0; i < 1834; ++i)
    ASSERT_TRUE(t[i] >= 32 && t[i] <= 90) << "character " << i << " is code " << int(t[i]);
  EXPECT_EQ(t[1834], '\r');
  EXPECT_EQ(t[1835], '\n');
}

TEST(DataFilesText, EndsInARowOfFullStops) {
  std::vector<uint8_t> t = DataFile("QUORDEMO.TXT");
  ASSERT_EQ(t.size(), 1836u);
  // Counts backwards from the last character before CR LF. The bound of 1834 ends the loop before
  // 1833 - stops could wrap below zero.
  std::size_t stops = 0;
  while (stops < 1834 && t[1833 - stops] == '.') ++stops;
  EXPECT_GE(stops, 12u);
  EXPECT_NE(t[0], ' ') << "the text starts at once";
}

struct BadSource {
  const char* name;
  std::string text;
};

class DataFilesTextSource : public testing::TestWithParam<BadSource> {};

TEST_P(DataFilesTextSource, ToolRefusesItAndWritesNothing) {
  ScratchDir dir;
  const fs::path source = dir.path / "source.txt";
  const fs::path output = dir.path / "out.txt";
  // The stream is a temporary, closed and flushed at the end of this statement, so the tool finds
  // the whole text on disk.
  std::ofstream(source, std::ios::binary) << GetParam().text;
  EXPECT_NE(RunTool("gen_text", {output.string(), source.string()}), 0);
  EXPECT_FALSE(fs::exists(output));
}

// The tool puts a space after a line, so 1822 letters take 1823 places and leave 11 for full
// stops, one fewer than the 12 the committed text must end in. '[' is code 91: the font has a
// glyph for it, but the text stops at 90.
INSTANTIATE_TEST_SUITE_P(
    DataFiles, DataFilesTextSource,
    testing::Values(BadSource{"LowerCase", "HELLO world\n"},
                    BadSource{"BeyondTheFont", "A BRACKET [ HAS NO LETTER\n"},
                    BadSource{"Tab", "TAB\tINSIDE\n"},
                    BadSource{"TooLong", std::string(1830, 'A') + "\n"},
                    BadSource{"NoRoomForTheStops", std::string(1822, 'A') + "\n"}),
    [](const testing::TestParamInfo<BadSource>& info) { return std::string(info.param.name); });

TEST(DataFilesText, ToolJoinsLinesAndPadsWithFullStops) {
  ScratchDir dir;
  const fs::path source = dir.path / "source.txt";
  const fs::path output = dir.path / "out.txt";
  std::ofstream(source, std::ios::binary) << "# NOTE\n  HELLO \nTHERE\n\nAGAIN\n";
  ASSERT_EQ(RunTool("gen_text", {output.string(), source.string()}), 0);
  std::vector<uint8_t> t = ReadBytes(output);
  // The '#' line is dropped, spaces around a line are trimmed, each line of text gets one space
  // after it and the empty line adds two more. That is 20 characters, so 1814 full stops follow.
  std::string expected = "HELLO THERE   AGAIN ";
  expected.append(1834 - expected.size(), '.');
  expected += "\r\n";
  EXPECT_EQ(std::string(t.begin(), t.end()), expected);
}

// ---------------------------------------------------------------------------------------------
// Module: a 31-instrument, 4-channel module.

struct ModuleLayout {
  int songLength = 0;
  int restart = 0;
  int patterns = 0;
  int usedInstruments = 0;
  std::size_t sampleBytes = 0;
  // Also cleared by a volume above 64, not only by a loop that passes its sample's end.
  bool loopsFit = true;
};

int WordBe(const std::vector<uint8_t>& b, std::size_t at) {
  return b[at] << 8 | b[at + 1];
}

// Reads 31 instrument headers of 30 bytes after the 20-byte title, then the song length, restart
// byte and order table. Lengths and loop points count 16-bit words, hence the doubling for
// sampleBytes. The caller must have checked that the file reaches past byte 1084.
ModuleLayout ReadLayout(const std::vector<uint8_t>& m) {
  ModuleLayout l;
  for (int i = 0; i < 31; ++i) {
    std::size_t h = 20 + 30 * i;
    int length = WordBe(m, h + 22);
    int loopStart = WordBe(m, h + 26);
    int loopLength = WordBe(m, h + 28);
    if (length > 0) ++l.usedInstruments;
    // A loop length of 1 word or less means the sample doesn't loop, so its start isn't checked.
    if (m[h + 25] > 64 || (loopLength > 1 && loopStart + loopLength > length)) l.loopsFit = false;
    l.sampleBytes += 2u * length;
  }
  l.songLength = m[950];
  l.restart = m[951];
  // The highest entry of all 128 decides, even beyond the song length, because the file stores
  // every pattern up to it. A highest entry of 7 means 8 patterns.
  l.patterns = *std::max_element(m.begin() + 952, m.begin() + 1080) + 1;
  return l;
}

// A pattern is 64 rows of 4 channels of 4 bytes, 1024 in all. Pattern 1, row 2, channel 3 is at
// 1084 + 1024 + 32 + 12 = 2152.
const uint8_t* CellAt(const std::vector<uint8_t>& m, int pattern, int row, int channel) {
  return m.data() + 1084 + pattern * 1024 + row * 16 + channel * 4;
}

TEST(DataFilesModule, IsAFourChannelModuleOfAtLeastEightPatternsAndSixInstruments) {
  std::vector<uint8_t> m = DataFile("Quordemo.mod");
  ASSERT_GT(m.size(), 1084u);
  EXPECT_EQ(std::string(m.begin() + 1080, m.begin() + 1084), "M.K.");
  ModuleLayout l = ReadLayout(m);
  EXPECT_GE(l.patterns, 8);
  EXPECT_GE(l.usedInstruments, 6);
  EXPECT_TRUE(l.loopsFit);
  EXPECT_EQ(m.size(), 1084u + 1024u * l.patterns + l.sampleBytes)
      << "patterns and samples do not fill the file";
}

TEST(DataFilesModule, LoopsToARestartPositionAfterTheIntro) {
  std::vector<uint8_t> m = DataFile("Quordemo.mod");
  ASSERT_GT(m.size(), 1084u);
  ModuleLayout l = ReadLayout(m);
  ASSERT_GE(l.songLength, 1);
  ASSERT_LE(l.songLength, 128);
  EXPECT_NE(l.restart, 0);
  EXPECT_LT(l.restart, l.songLength);
  // Players that ignore the restart byte get there through the jump on the song's last row.
  int last = m[952 + l.songLength - 1];
  bool jumps = false;
  for (int channel = 0; channel < 4; ++channel) {
    const uint8_t* cell = CellAt(m, last, 63, channel);
    // The effect number is the low half of the third byte and its parameter the fourth. Effect B
    // jumps to the position in its parameter, which must agree with the restart byte.
    if ((cell[2] & 0x0F) == 0xB && cell[3] == l.restart) jumps = true;
  }
  EXPECT_TRUE(jumps);
}

// Walks the song as a player does (speed 6 at 125 beats per minute unless set otherwise,
// position jumps and pattern breaks) up to the point where it starts over.
TEST(DataFilesModule, PlaysBetweenOneAndThreeMinutesBeforeItLoops) {
  std::vector<uint8_t> m = DataFile("Quordemo.mod");
  ASSERT_GT(m.size(), 1084u);
  ModuleLayout l = ReadLayout(m);
  // Since patterns covers each order entry, this keeps every cell the walk reads inside the file.
  ASSERT_LE(l.patterns * 1024u + 1084u, m.size());
  int speed = 6, tempo = 125, position = 0, row = 0;
  double seconds = 0.0;
  // Keyed by position, not pattern, so a pattern used twice in the song is timed twice. Coming
  // back to a known pair means the song has looped.
  std::set<std::pair<int, int>> visited;
  while (position < l.songLength && visited.insert({position, row}).second) {
    int pattern = m[952 + position];
    int nextPosition = position, nextRow = row + 1;
    for (int channel = 0; channel < 4; ++channel) {
      const uint8_t* cell = CellAt(m, pattern, row, channel);
      int effect = cell[2] & 0x0F, param = cell[3];
      // Effect F below 32 sets the ticks per row, from 32 up the beats per minute; 0 is ignored.
      // It is applied before the row is timed, so it counts for its own row.
      if (effect == 0xF && param > 0) (param < 32 ? speed : tempo) = param;
      if (effect == 0xB) nextPosition = param, nextRow = 0;
      // The break's row is written as two decimal digits: 0x12 means row 12, not 18.
      if (effect == 0xD) nextPosition = position + 1, nextRow = (param >> 4) * 10 + (param & 15);
    }
    // A tick lasts 2.5 / tempo seconds. At speed 6 and tempo 125 a row takes 0.12 s and a full
    // pattern 7.68 s.
    seconds += speed * 2.5 / tempo;
    // Catches both the step past row 63 and a break to a row that doesn't exist; either goes on at
    // the top of the next position.
    if (nextRow >= 64) nextPosition = position + 1, nextRow = 0;
    position = nextPosition;
    row = nextRow;
  }
  EXPECT_GE(seconds, 60.0);
  EXPECT_LE(seconds, 180.0);
}

}  // namespace
