// The frame logs of scripted headless shows, byte for byte against logs kept
// in tests/golden/. They were made before the code was split into its three
// libraries and must never change with a restructuring; a change to what the
// show draws is the only reason to make them again (the command is in
// tests/golden/README).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/child_process.h"

namespace {

struct GoldenShow {
  const char* log;   // file in tests/golden/
  const char* keys;  // the key script
  int exitCode;
};

// The whole show without a card; with a card and the module (the music
// drives the fades and the stars' timing); and a Ctrl-Break in the stars.
const GoldenShow kShows[] = {
    {"plain.log", "@10:n,@20:x,@2200:space,@2700:esc", 0},
    {"music.log", "@10:y,@11:n,@12:x,@400:esc,@2200:space,@3000:esc", 0},
    {"break.log", "@10:n,@20:x,@2300:ctrl-break", 255},
};

class GoldenFrames : public testing::TestWithParam<GoldenShow> {};

TEST_P(GoldenFrames, ReproducesTheKeptLogByteForByte) {
  const GoldenShow& show = GetParam();
  namespace fs = std::filesystem;
  fs::path module = fs::path(QUOR_SOURCE_DIR) / "data" / "Quordemo.mod";
  if (!fs::exists(module)) GTEST_SKIP() << "data/ has not been generated yet";
  ScratchDir dir;
  fs::copy_file(module, dir.path / "Quordemo.mod");
  ProgramRun run =
      RunProgram(PackedProgram(),
                 {"--headless", "--seed", "1", "--keys", show.keys, "--frame-log", dir / "log"},
                 dir.path.string());
  ASSERT_EQ(run.exitCode, show.exitCode) << run.err;
  std::string want = ReadFileText(std::string(QUOR_SOURCE_DIR) + "/tests/golden/" + show.log);
  ASSERT_FALSE(want.empty());
  std::string got = ReadFileText(dir / "log");
  if (got == want) return;
  // Name the first retrace that differs rather than dumping 100 KiB.
  size_t at = 0;
  while (at < got.size() && at < want.size() && got[at] == want[at]) at++;
  size_t line = got.rfind('\n', at == 0 ? 0 : at - 1);
  line = line == std::string::npos ? 0 : line + 1;
  FAIL() << show.log << " differs first at: " << got.substr(line, got.find('\n', line) - line)
         << "\n  kept: " << want.substr(line, want.find('\n', line) - line);
}

INSTANTIATE_TEST_SUITE_P(Shows, GoldenFrames, testing::ValuesIn(kShows),
                         [](const testing::TestParamInfo<GoldenShow>& info) {
                           std::string name = info.param.log;
                           return name.substr(0, name.find('.'));
                         });

}  // namespace
