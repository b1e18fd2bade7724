// What the host's recorders keep of a headless run: a PNG per retrace in
// mode 13h and the card's output as WAV (videos: video_recording_e2e_test).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/child_process.h"

namespace {

// N, any key, and a Ctrl-Break in the loading screen's build: the run ends at
// the key read of the iteration that sees it.
const char* kShortRun = "@10:n,@20:x,@400:ctrl-break";

TEST(Recorders, FramesArePngsOfEveryGraphicsRetrace) {
  ScratchDir dir;
  ProgramRun run = RunProgram(PackedProgram(),
                              {"--headless", "--keys", kShortRun, "--record-frames", dir / "frames",
                               "--frame-log", dir / "log"},
                              dir.path.string());
  ASSERT_EQ(run.exitCode, 255) << run.err;
  int graphics = 0;
  for (const std::string& line : ReadLines(dir / "log"))
    graphics += line.find(" 13 ") != std::string::npos;
  int pngs = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir / "frames")) {
    std::string head = ReadFileText(e.path().string()).substr(0, 8);
    EXPECT_EQ(head, "\x89PNG\r\n\x1a\n");
    pngs++;
  }
  EXPECT_GT(graphics, 300);
  EXPECT_EQ(pngs, graphics);
}

TEST(Recorders, AudioIsTheCardsOutputAsWav) {
  ScratchDir dir;
  std::filesystem::copy_file(std::string(QUOR_SOURCE_DIR) + "/data/Quordemo.mod",
                             dir / "Quordemo.mod");
  // Y, a Sound Blaster at $220, IRQ 5: 22,222 Hz mono 8-bit.
  ProgramRun run = RunProgram(PackedProgram(),
                              {"--headless", "--keys", "y,y,1,$,2,2,0,enter,5,x,@600:ctrl-break",
                               "--record-audio", dir / "a.wav"},
                              dir.path.string());
  ASSERT_EQ(run.exitCode, 255) << run.err;
  std::string wav = ReadFileText(dir / "a.wav");
  ASSERT_GT(wav.size(), 44u);
  EXPECT_EQ(wav.substr(0, 4), "RIFF");
  EXPECT_EQ(Le32(wav, 24), 22222u);             // rate
  EXPECT_EQ(static_cast<uint8_t>(wav[22]), 1);  // mono
  EXPECT_EQ(static_cast<uint8_t>(wav[34]), 8);  // 8-bit
  EXPECT_EQ(Le32(wav, 40), wav.size() - 44);    // data size written at the end
  // Music from the start of the reveal to the break: some seconds of it.
  EXPECT_GT(wav.size() - 44, 22222u * 3);
}

}  // namespace
