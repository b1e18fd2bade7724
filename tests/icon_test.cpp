// The icons tools/gen_icon cuts from the title picture: at the cut's own size
// the icon is a piece of the picture as ffmpeg decodes it, smaller sizes keep
// its colours on average, and bad input is one line and exit 1.
#include <gtest/gtest.h>
#include <png.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/png_reader.h"

namespace {

const std::string kPicture = std::string(QUOR_SOURCE_DIR) + "/data/QUORDEMO.PCX";

ProgramRun Icon(const ScratchDir& dir, const std::string& picture, const std::string& size) {
  return RunProgram(std::string(QUOR_TOOLS_DIR) + "/gen_icon", {picture, size, dir / "i.png"},
                    dir.path.string());
}

std::vector<double> Mean(const std::vector<uint8_t>& rgb) {
  std::vector<double> m(3, 0.0);
  for (size_t i = 0; i < rgb.size(); i++) m[i % 3] += rgb[i];
  for (double& v : m) v /= static_cast<double>(rgb.size()) / 3;
  return m;
}

TEST(Icon, ACutOfTheTitlePictureAtEverySize) {
  ScratchDir dir;
  // The picture as another decoder sees it, 8 bits a component.
  std::string raw = dir / "title.rgb";
  ProgramRun ffmpeg = RunProgram(
      "/usr/bin/ffmpeg",
      {"-loglevel", "error", "-i", kPicture, "-f", "rawvideo", "-pix_fmt", "rgb24", raw}, ".");
  if (ffmpeg.exitCode != 0) GTEST_SKIP() << "no ffmpeg: " << ffmpeg.err;
  std::string title = ReadFileText(raw);
  ASSERT_EQ(title.size(), 320u * 200 * 3);

  // The size at which one icon pixel is one picture pixel: the cut's own.
  std::vector<uint8_t> full;
  int w = 0, h = 0, cut = 0;
  for (int size = 8; size <= 200 && cut == 0; size++) {
    ASSERT_EQ(Icon(dir, kPicture, std::to_string(size)).exitCode, 0);
    ASSERT_TRUE(ReadPng(dir / "i.png", full, w, h));
    // Found where the icon's first row stands in the picture, with the six
    // bits of the DAC as the only difference.
    for (int y = 0; y + size <= 200 && cut == 0; y++) {
      for (int x = 0; x + size <= 320 && cut == 0; x++) {
        bool same = true;
        for (int yy = 0; yy < size && same; yy++) {
          for (int i = 0; i < size * 3 && same; i++) {
            int a = full[yy * size * 3 + i];
            int b = static_cast<uint8_t>(title[((y + yy) * 320 + x) * 3 + i]);
            same = std::abs(a - b) <= 4;
          }
        }
        if (same) cut = size;
      }
    }
  }
  ASSERT_GT(cut, 0) << "no size is a plain cut of the picture";
  std::vector<double> whole = Mean(full);

  for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
    SCOPED_TRACE(size);
    ASSERT_EQ(Icon(dir, kPicture, std::to_string(size)).exitCode, 0);
    std::vector<uint8_t> rgb;
    ASSERT_TRUE(ReadPng(dir / "i.png", rgb, w, h));
    EXPECT_EQ(w, size);
    EXPECT_EQ(h, size);
    // Every size shows the same colours on the whole.
    std::vector<double> m = Mean(rgb);
    for (int c = 0; c < 3; c++) EXPECT_NEAR(m[c], whole[c], 1.5) << c;
  }
}

TEST(Icon, BadInputIsOneLineAndExit1) {
  ScratchDir dir;
  std::ofstream(dir / "short.pcx") << "PCX";
  struct Case {
    std::string picture, size, named;
  } cases[] = {{dir / "none.pcx", "16", "none.pcx"},
               {dir / "short.pcx", "16", "short.pcx"},
               {kPicture, "0", "0"},
               {kPicture, "16x", "16x"},
               {kPicture, "2000", "2000"}};
  for (const Case& c : cases) {
    ProgramRun run = Icon(dir, c.picture, c.size);
    EXPECT_EQ(run.exitCode, 1) << c.named;
    EXPECT_NE(run.err.find(c.named), std::string::npos) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  }
  ProgramRun run = RunProgram(std::string(QUOR_TOOLS_DIR) + "/gen_icon",
                              {kPicture, "16", dir / "no-dir/i.png"}, dir.path.string());
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find("no-dir/i.png"), std::string::npos) << run.err;
}

}  // namespace
