// The picture loader: run-length decoding across rows and at the frame's end,
// the palette, container and loose file, and short data.
#include "resources/picture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "resources/resource_table.h"
#include "tests/support/child_process.h"
#include "tests/support/machine.h"
#include "tests/support/palette.h"
#include "tools/packer/container.h"
#include "video/palette.h"
#include "video/screen.h"

namespace {

constexpr uint32_t kPixels = 64000;

using Bytes = std::vector<uint8_t>;

// Encodes pixels as the show's PCX subset: runs of up to 63, a single pixel
// below 192 as itself. With perRow, no run crosses a row end.
Bytes Encode(const Bytes& pixels, bool perRow) {
  Bytes out;
  size_t i = 0;
  while (i < pixels.size()) {
    size_t limit = perRow ? (i / 320 + 1) * 320 : pixels.size();
    size_t n = 1;
    while (i + n < limit && n < 63 && pixels[i + n] == pixels[i]) n++;
    if (n == 1 && pixels[i] < 192) {
      out.push_back(pixels[i]);
    } else {
      out.push_back(static_cast<uint8_t>(192 + n));
      out.push_back(pixels[i]);
    }
    i += n;
  }
  return out;
}

// A PCX file: a 128-byte header, the encoded pixels, the marker 12 and a
// 768-byte palette.
std::string PcxFile(const Bytes& encoded, const Bytes& palette, uint8_t headerByte = 0) {
  std::string f(128, static_cast<char>(headerByte));
  f.append(encoded.begin(), encoded.end());
  f += static_cast<char>(12);
  f.append(palette.begin(), palette.end());
  return f;
}

Bytes RampPalette() {
  Bytes p(768);
  for (int i = 0; i < 768; i++) p[i] = static_cast<uint8_t>(255 - i % 256);
  return p;
}

// A picture with long horizontal bands (runs across row ends) and detail.
Bytes BandPicture() {
  Bytes pixels(kPixels);
  for (uint32_t i = 0; i < kPixels; i++) {
    uint32_t x = i % 320, y = i / 320;
    pixels[i] = y < 126 ? static_cast<uint8_t>((y / 7) * 13 + (x > 100 && x < 140 ? x : 0)) : 255;
  }
  return pixels;
}

struct PictureFixture {
  ScratchDir dir;
  std::filesystem::path previous = std::filesystem::current_path();
  PictureFixture() {
    ResetPc();
    BuildRowOffsets();
    std::filesystem::current_path(dir.path);
  }
  ~PictureFixture() { std::filesystem::current_path(previous); }

  // The picture as resource 2, in a container or as QUORDEMO.PCX.
  void Provide(const std::string& picture, bool packed) {
    std::string exe(500, 'E');
    if (packed) {
      std::ofstream(dir / "prog", std::ios::binary)
          << PackContainer(exe, {"font", picture, "text"});
    } else {
      std::ofstream(dir / "prog", std::ios::binary) << exe;
      std::ofstream(dir / "QUORDEMO.PCX", std::ios::binary) << picture;
    }
    dos::SetProgramFileForTest(dir / "prog");
    ResourceTable = {};
    ProbeContainer();
    ASSERT_EQ(ResourceTable.packed, packed);
    ResourceTable.count = 3;
    SetResourceName(2, "QUORDEMO.PCX");
    AllocVirtualScreen();
  }

  Bytes Frame() const {
    const uint8_t* f = FrameBytes(VirtualScreen);
    return Bytes(f, f + kPixels);
  }
};

TEST(PictureDecode, RunsAndSinglePixels) {
  struct Case {
    const char* what;
    Bytes data;
    Bytes start;  // the first output pixels expected
    size_t written;
  } cases[] = {
      {"single pixels below 192", {0, 5, 191}, {0, 5, 191}, 3},
      {"run byte 192 writes nothing and eats its colour", {192, 77, 5, 6}, {5, 6}, 2},
      {"run byte 193 writes one pixel", {193, 200, 7}, {200, 7}, 2},
      {"run byte 255 writes 63 pixels", {255, 9, 8}, Bytes(63, 9), 64},
      {"a colour of 192 and above only in runs", {193, 192, 193, 255}, {192, 255}, 2},
  };
  for (const Case& c : cases) {
    Bytes frame(kPixels + 64, 0xAB);
    DecodePicture(c.data.data(), static_cast<uint32_t>(c.data.size()), frame.data());
    for (size_t i = 0; i < c.start.size(); i++)
      EXPECT_EQ(frame[i], c.start[i]) << c.what << " " << i;
    for (size_t i = c.written; i < frame.size(); i++) {
      ASSERT_EQ(frame[i], 0xAB) << c.what << " " << i;
    }
  }
}

TEST(PictureDecode, RunsAreCutAtTheEndOfTheFrame) {
  struct Case {
    uint32_t at;
    uint8_t runByte;
  } cases[] = {{63990, 255}, {63999, 255}, {63999, 193}, {63937, 255}, {63936, 255}};
  for (const Case& c : cases) {
    // c.at single pixels of colour 1, then the run of colour 9, then more
    // data that must not be decoded.
    Bytes data(c.at, 1);
    data.insert(data.end(), {c.runByte, 9, 4, 4, 4, 194, 4});
    Bytes frame(kPixels + 64, 0xAB);
    DecodePicture(data.data(), static_cast<uint32_t>(data.size()), frame.data());
    uint32_t runEnd = std::min<uint32_t>(c.at + (c.runByte - 192), kPixels);
    for (uint32_t i = c.at; i < runEnd; i++) ASSERT_EQ(frame[i], 9) << c.at << " " << i;
    for (uint32_t i = runEnd; i < kPixels; i++) ASSERT_EQ(frame[i], 4) << c.at << " " << i;
    for (uint32_t i = kPixels; i < frame.size(); i++) ASSERT_EQ(frame[i], 0xAB) << c.at;
  }
}

TEST(PictureDecode, RunsAcrossRowsGiveTheSameFrameAsRowByRow) {
  Bytes pixels = BandPicture();
  Bytes across = Encode(pixels, false), rows = Encode(pixels, true);
  ASSERT_LT(across.size(), rows.size());  // some runs do cross row ends
  Bytes a(kPixels), b(kPixels);
  DecodePicture(across.data(), static_cast<uint32_t>(across.size()), a.data());
  DecodePicture(rows.data(), static_cast<uint32_t>(rows.size()), b.data());
  EXPECT_EQ(a, pixels);
  EXPECT_EQ(b, pixels);
}

TEST(PictureDecode, ShortDataReadsNothingBeyondItsLength) {
  // The bytes beyond the length would decode to colour 7 if read.
  struct Case {
    Bytes data;
    uint32_t length;
    size_t written;
  } cases[] = {
      {{3, 3, 7, 7}, 2, 2},
      {{200, 7, 7}, 1, 0},  // a run byte whose colour is beyond the end
      {{3, 195, 7}, 2, 1},
      {{7}, 0, 0},
  };
  for (const Case& c : cases) {
    Bytes frame(kPixels, 0x55);
    DecodePicture(c.data.data(), c.length, frame.data());
    for (size_t i = 0; i < c.written; i++) EXPECT_EQ(frame[i], 3);
    for (size_t i = c.written; i < kPixels; i++) ASSERT_EQ(frame[i], 0x55) << c.length << " " << i;
  }
}

TEST(Picture, PaletteBytesAreShiftedIntoTheRegisters) {
  PictureFixture fx;
  Bytes palette(768, 0);
  const uint8_t in[] = {255, 4, 3, 252, 251, 0, 128, 127, 1};
  std::memcpy(palette.data() + 3 * 40, in, sizeof in);
  fx.Provide(PcxFile(Encode(Bytes(kPixels, 255), false), palette), false);
  for (int i = 0; i <= 255; i++) SetDacEntry(static_cast<uint8_t>(i), 33, 33, 33);
  ASSERT_TRUE(LoadPicture(2, VirtualScreen, true));
  const uint8_t want[] = {63, 1, 0, 63, 62, 0, 32, 31, 0};
  Bytes dac = DacSnapshot();
  for (int i = 0; i < 9; i++) EXPECT_EQ(dac[3 * 40 + i], want[i]) << i;
  for (int i = 0; i < 768; i++) {
    if (i < 120 || i >= 129) {
      ASSERT_EQ(dac[i], 0) << i;
    }
  }
}

TEST(Picture, WithoutPaletteTheRegistersStayAndThePixelsStillComeFrom128) {
  for (bool packed : {false, true}) {
    PictureFixture fx;
    Bytes pixels = BandPicture();
    // A header full of 0xC1 would decode as runs if it were read as pixels.
    fx.Provide(PcxFile(Encode(pixels, false), RampPalette(), 0xC1), packed);
    for (int i = 0; i <= 255; i++) SetDacEntry(static_cast<uint8_t>(i), i % 64, 7, 63 - i % 64);
    Bytes before = DacSnapshot();
    ASSERT_TRUE(LoadPicture(2, VirtualScreen, false));
    EXPECT_EQ(DacSnapshot(), before) << packed;
    EXPECT_EQ(fx.Frame(), pixels) << packed;
  }
}

TEST(Picture, ContainerAndLooseFileGiveTheSameFrameAndColours) {
  Bytes frames[2], dacs[2];
  for (bool packed : {false, true}) {
    PictureFixture fx;
    fx.Provide(PcxFile(Encode(BandPicture(), false), RampPalette()), packed);
    ClearBuffer(VirtualScreen, 0);
    uint32_t free = dos::MemAvail();
    ASSERT_TRUE(LoadPicture(2, VirtualScreen, true));
    EXPECT_EQ(dos::MemAvail(), free) << "the temporary block is given back";
    frames[packed] = fx.Frame();
    dacs[packed] = DacSnapshot();
  }
  EXPECT_EQ(frames[0], BandPicture());
  EXPECT_EQ(frames[1], frames[0]);
  EXPECT_EQ(dacs[1], dacs[0]);
  EXPECT_EQ(dacs[0][0], 63);
}

TEST(Picture, DamagedContainerEntryStopsWithCode100BeforeAnythingChanges) {
  // The same test of the directory as any other resource's load: an entry
  // that ends beyond the program file or before it starts.
  struct Case {
    const char* what;
    uint32_t start, end;  // replacing the entry's offsets
  } cases[] = {{"ends beyond the file", 504, 1u << 20}, {"runs backwards", 504, 400}};
  for (const Case& c : cases) {
    for (bool loadPalette : {true, false}) {
      PictureFixture fx;
      fx.Provide(PcxFile(Encode(BandPicture(), false), RampPalette()), true);
      ResourceTable.offsets[1] = c.start;
      ResourceTable.offsets[2] = c.end;
      ClearBuffer(VirtualScreen, 0x55);
      Bytes dac = DacSnapshot();
      EXPECT_EQ(ExitCodeOf([&] { LoadPicture(2, VirtualScreen, loadPalette); }), 100) << c.what;
      EXPECT_EQ(fx.Frame(), Bytes(kPixels, 0x55)) << c.what;
      EXPECT_EQ(DacSnapshot(), dac) << c.what;
    }
  }
}

TEST(Picture, ShortPictureLeavesTheRestOfTheFrameDespiteStaleBlockBytes) {
  // A whole picture is loaded first, so the pool's temporary block, taken
  // again at the same place, still holds its encoded pixels; a short picture
  // loaded next must decode only the bytes read for it.
  PictureFixture fx;
  fx.Provide(PcxFile(Encode(BandPicture(), false), RampPalette()), false);
  ASSERT_TRUE(LoadPicture(2, VirtualScreen, false));
  std::string shortPicture(128, '\0');
  shortPicture += std::string("\x05\x06\xC3\x07", 4);  // 5, 6, then 7 7 7
  std::ofstream("QUORDEMO.PCX", std::ios::binary) << shortPicture;
  ClearBuffer(VirtualScreen, 0x55);
  ASSERT_TRUE(LoadPicture(2, VirtualScreen, false));
  Bytes frame = fx.Frame();
  EXPECT_EQ(Bytes(frame.begin(), frame.begin() + 5), (Bytes{5, 6, 7, 7, 7}));
  for (uint32_t i = 5; i < kPixels; i++) ASSERT_EQ(frame[i], 0x55) << i;
}

TEST(Picture, FailuresAndIndicesBeyondTheTable) {
  {
    // An index beyond count: nothing opened, nothing changed.
    PictureFixture fx;
    ResourceTable.count = 1;
    AllocVirtualScreen();
    ClearBuffer(VirtualScreen, 0x55);
    Bytes dac = DacSnapshot();
    EXPECT_FALSE(LoadPicture(2, VirtualScreen, true));
    EXPECT_EQ(fx.Frame(), Bytes(kPixels, 0x55));
    EXPECT_EQ(DacSnapshot(), dac);
  }
  struct Case {
    const char* what;
    std::string file;  // empty: no file
    bool loadPalette;
    int code;
  } cases[] = {
      {"missing file", "", true, 2},
      {"missing file without palette", "", false, 2},
      {"palette read short", std::string(700, '\0'), true, 100},
      {"shorter than the header, without palette", std::string(20, '\0'), false, -1},
  };
  for (const Case& c : cases) {
    PictureFixture fx;
    ResourceTable = {};
    ResourceTable.count = 2;
    SetResourceName(2, "QUORDEMO.PCX");
    if (!c.file.empty()) std::ofstream("QUORDEMO.PCX", std::ios::binary) << c.file;
    AllocVirtualScreen();
    ClearBuffer(VirtualScreen, 0x55);
    EXPECT_EQ(ExitCodeOf([&] { LoadPicture(2, VirtualScreen, c.loadPalette); }), c.code) << c.what;
    if (c.code == -1) {
      EXPECT_EQ(fx.Frame(), Bytes(kPixels, 0x55)) << c.what;
    }
  }
}

}  // namespace
