// The window's captures as the recorder makes them: started at a retrace
// of a running show, on the same clock, into numbered files.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "host/record/recorder.h"
#include "tests/support/child_process.h"
#include "tests/support/scratch_dir.h"

namespace {

constexpr pc::SoundFormat kCard = {22222, 1, 8, 512};

struct Show {
  uint8_t frame[pc::kFrameBytes] = {};
  uint8_t text[pc::kTextPageBytes] = {};
  uint8_t dac[pc::kDacBytes] = {};
  pc::Snapshot At(uint32_t n) { return {pc::kGraphicsMode, frame, text, dac, n, 0}; }
};

// The card's bytes of retraces [from, to): byte value 1 + retrace % 100.
void PlayRetraces(host::Recorder& r, uint32_t from, uint32_t to) {
  for (uint32_t n = from; n < to; n++) {
    int64_t bytes = pc::SamplesBefore(n + 1, kCard.rate) - pc::SamplesBefore(n, kCard.rate);
    std::vector<uint8_t> pcm(static_cast<size_t>(bytes), static_cast<uint8_t>(1 + n % 100));
    r.Audio(pcm.data(), pcm.size());
  }
}

TEST(Captures, ASoundCaptureStartsAtItsRetraceAndStopsAtItsOwn) {
  ScratchDir dir;
  host::HostOptions options;
  host::Recorder recorder(options);
  Show show;
  for (uint32_t n = 1; n <= 20; n++) recorder.Frame(show.At(n));
  recorder.OpenAudio(kCard, 20);
  PlayRetraces(recorder, 20, 50);
  for (uint32_t n = 21; n <= 50; n++) recorder.Frame(show.At(n));
  // Ctrl+F6 as retrace 50 begins, again at 80.
  std::string name = recorder.StartSoundCapture(dir.path.string());
  EXPECT_EQ(name, "quordemo-0001.wav");
  PlayRetraces(recorder, 50, 80);
  for (uint32_t n = 51; n <= 80; n++) recorder.Frame(show.At(n));
  recorder.CloseAudio();
  for (uint32_t n = 81; n <= 90; n++) recorder.Frame(show.At(n));
  std::unique_ptr<host::WavRecording> wav = recorder.StopSoundCapture();
  ASSERT_TRUE(wav);
  EXPECT_TRUE(wav->Close(recorder.NextRetrace()));
  std::string bytes = ReadFileText(dir / name);
  ASSERT_GT(bytes.size(), 44u);
  std::string pcm = bytes.substr(44);
  // Retraces 51..90 of the clock, exactly; the card's bytes from the key on.
  int64_t from = pc::SamplesBefore(51, kCard.rate);
  EXPECT_EQ(static_cast<int64_t>(pcm.size()), pc::SamplesBefore(91, kCard.rate) - from);
  EXPECT_EQ(static_cast<uint8_t>(pcm[0]), 1 + 50);
  // The card's 30 retraces, then silence for the 10 after it closed.
  int64_t card = pc::SamplesBefore(80, kCard.rate) - pc::SamplesBefore(50, kCard.rate);
  EXPECT_EQ(static_cast<uint8_t>(pcm[static_cast<size_t>(card - 1)]), 1 + 79);
  EXPECT_EQ(pcm.find_first_not_of('\x80', static_cast<size_t>(card)), std::string::npos);
  // A second capture takes the next number.
  EXPECT_EQ(recorder.StartSoundCapture(dir.path.string()), "quordemo-0002.wav");
}

TEST(Captures, AVideoCaptureHasItsFramesAndTheCardsSound) {
  if (access("/usr/bin/ffprobe", X_OK) != 0) GTEST_SKIP() << "no ffmpeg";
  ScratchDir dir;
  host::HostOptions options;
  host::Recorder recorder(options);
  Show show;
  recorder.OpenAudio(kCard, 0);
  for (uint32_t n = 1; n <= 10; n++) recorder.Frame(show.At(n));
  std::string name = recorder.StartVideoCapture(dir.path.string());
  EXPECT_EQ(name, "quordemo-0001.mp4");
  PlayRetraces(recorder, 10, 80);
  for (uint32_t n = 11; n <= 80; n++) recorder.Frame(show.At(n));
  std::unique_ptr<host::VideoRecorder> video = recorder.StopVideoCapture();
  ASSERT_TRUE(video);
  ASSERT_TRUE(video->Close()) << video->Failure();
  ProgramRun probe = RunProgram("/usr/bin/ffprobe",
                                {"-v", "error", "-count_frames", "-show_entries",
                                 "stream=codec_name,nb_read_frames", "-of", "csv=p=0", dir / name},
                                "/");
  EXPECT_EQ(probe.out.substr(0, 12), "h264,70\naac,");
}

}  // namespace
