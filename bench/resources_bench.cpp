// Picture decoding and the loading screen's drawing per iteration.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "effects/loading_screen.h"
#include "effects/trig_table.h"
#include "resources/picture.h"
#include "resources/resource_table.h"
#include "tests/support/machine.h"
#include "video/font.h"
#include "video/line.h"
#include "video/palette.h"
#include "video/screen.h"

namespace {

// A title-like picture: a detailed logo in rows 0..125, black below, encoded
// row by row as the delivered picture is.
std::vector<uint8_t> EncodedPicture() {
  std::vector<uint8_t> out;
  for (int y = 0; y < 200; y++) {
    int x = 0;
    while (x < 320) {
      // Above row 126 the value stays within 238..244 and can change only where x / 9 does. In row
      // 0, pixels 0..8 are 238 and pixel 9 is 239, so the first pair written is 201, 238.
      uint8_t v = y < 126 ? static_cast<uint8_t>(((x / 9) ^ (y / 5)) % 7 + 238) : 255;
      int n = 1;
      // A run stops at the row's end and at 63, the most that fits beside the two top bits of the
      // count byte (192 + 63 = 255). A black row of 320 thus takes five runs of 63 and one of 5.
      while (x + n < 320 && n < 63) {
        uint8_t w = y < 126 ? static_cast<uint8_t>((((x + n) / 9) ^ (y / 5)) % 7 + 238) : 255;
        if (w != v) break;
        n++;
      }
      // Even a single pixel gets a count byte: the values used here are all above 192 and would be
      // read as counts if they stood alone.
      out.push_back(static_cast<uint8_t>(192 + n));
      out.push_back(v);
      x += n;
    }
  }
  return out;
}

// The picture is encoded once before the loop, so the time is the decoding's alone, into the same
// frame each pass.
void BM_DecodePicture(benchmark::State& state) {
  std::vector<uint8_t> data = EncodedPicture();
  std::vector<uint8_t> frame(64000);
  for (auto _ : state) {
    DecodePicture(data.data(), static_cast<uint32_t>(data.size()), frame.data());
    benchmark::DoNotOptimize(frame.data());
    benchmark::ClobberMemory();
  }
  state.counters["encoded_bytes"] = static_cast<double>(data.size());
}
BENCHMARK(BM_DecodePicture)->Unit(benchmark::kMicrosecond);

// The picture of data/, when it has been generated.
void BM_DecodeDeliveredPicture(benchmark::State& state) {
  std::ifstream in(std::string(QUOR_SOURCE_DIR) + "/data/QUORDEMO.PCX", std::ios::binary);
  std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A file that could not be opened leaves the vector empty and ends here too. Passing this test
  // also keeps the subtraction below from wrapping around.
  if (file.size() < kPictureHeaderBytes + kPaletteBytes + 1) {
    state.SkipWithError("data/QUORDEMO.PCX has not been generated");
    return;
  }
  std::vector<uint8_t> frame(64000);
  const uint8_t* data = file.data() + kPictureHeaderBytes;
  // Only the header is taken off: the length still counts the palette at the file's end.
  auto length = static_cast<uint32_t>(file.size() - kPictureHeaderBytes);
  for (auto _ : state) {
    DecodePicture(data, length, frame.data());
    benchmark::DoNotOptimize(frame.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_DecodeDeliveredPicture)->Unit(benchmark::kMicrosecond);

// The whole LoadPicture of a loose file: open, palette, one read, decoding.
void BM_LoadPictureFromFile(benchmark::State& state) {
  ResetPc();
  BuildRowOffsets();
  std::filesystem::path dir = std::filesystem::temp_directory_path() / "quorbench.pcx";
  std::filesystem::create_directories(dir);
  std::vector<uint8_t> data = EncodedPicture();
  // A PCX file in miniature: a blank 128-byte header, the runs, the marker 12 and 256 colours of
  // three bytes.
  std::string file(128, '\0');
  file.append(data.begin(), data.end());
  file += static_cast<char>(12);
  file += std::string(768, '\x80');
  // The unnamed stream closes at the end of this statement, so the file is complete before it is
  // first loaded.
  std::ofstream(dir / "QUORDEMO.PCX", std::ios::binary) << file;
  ResourceTable = {};
  ResourceTable.count = 2;
  // Entry 2 is the one LoadPicture is asked for below; entry 1 stays empty.
  ResourceTable.names[2] = (dir / "QUORDEMO.PCX").string();
  AllocVirtualScreen();
  for (auto _ : state) LoadPicture(2, VirtualScreen, true);
  FreeVirtualScreen();
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_LoadPictureFromFile)->Unit(benchmark::kMicrosecond);

// One iteration's drawing without its retrace waits: two colour rotations,
// the five scroller steps and a bar column.
void BM_LoadingIterationDrawing(benchmark::State& state) {
  ResetPc();
  BuildRowOffsets();
  SetGraphicsMode();
  std::vector<uint8_t> font(kFontBytes), text(kScrollTextBytes);
  for (uint32_t i = 0; i < kFontBytes; i++) font[i] = static_cast<uint8_t>(i * 7);
  for (uint32_t i = 0; i < kScrollTextBytes; i++) text[i] = static_cast<uint8_t>(33 + i % 58);
  // The globals only borrow the vectors' memory, so they are cleared at the end, before the
  // vectors go.
  FontBuffer = font.data();
  ScrollText = text.data();
  ResetLoadingScreen();
  int16_t column = 0;
  for (auto _ : state) {
    CycleColours();
    for (int16_t s = 0; s <= 4; s++) ScrollStep(s);
    CycleColours();
    DrawLine(column, 158, column, 167, 100, VgaFrame);
    column = static_cast<int16_t>((column + 1) % 320);
    // Keeps the index in 1..kScrollTextLength: at the last position the remainder is 0 and the
    // index returns to 1.
    ScrollIndex = static_cast<int16_t>(ScrollIndex % kScrollTextLength + 1);
    benchmark::ClobberMemory();
  }
  FontBuffer = nullptr;
  ScrollText = nullptr;
}
BENCHMARK(BM_LoadingIterationDrawing)->Unit(benchmark::kMicrosecond);

// A label, drawn twice in a run.
void BM_DrawLabel(benchmark::State& state) {
  ResetPc();
  BuildRowOffsets();
  SetGraphicsMode();
  std::vector<uint8_t> font(kFontBytes, 255);
  FontBuffer = font.data();
  for (auto _ : state) {
    DrawText(0, 174, "  LOADING DATA  ");
    benchmark::ClobberMemory();
  }
  // The font is about to be freed with its vector; the global must not outlive it.
  FontBuffer = nullptr;
}
BENCHMARK(BM_DrawLabel)->Unit(benchmark::kMicrosecond);

}  // namespace
