// The person's host's recording tap: what the device pulls is what is kept,
// and a stall of the whole process is kept as silence, so that the sound of a
// recording stays as long as the time that passed.
#include "host/record/recording_tap.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/forwarding_host.h"
#include "tests/support/scratch_dir.h"

namespace {

// The device's side: whether the tap holds the device while it writes.
class DeviceHost final : public ForwardingHost {
 public:
  bool OpenSound(const pc::SoundFormat&, pc::SoundPull, void*) override { return false; }
  void CloseSound() override {}
  void LockSound() override { locks++; }
  void UnlockSound() override { unlocks++; }
  int locks = 0, unlocks = 0;
};

// The show's card: every byte it plays is 0x33.
void CardPull(void* user, uint8_t* out, int bytes) {
  (*static_cast<int*>(user))++;
  std::memset(out, 0x33, static_cast<size_t>(bytes));
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct StallCase {
  const char* name;
  pc::SoundFormat format;
  int64_t pulledFrames;  // what the device pulled before the look
  int64_t nowUs;         // when the tap looks, from the device's start
  int64_t silentFrames;  // what the tap adds, worked out by hand
};

class RecordingTapStall : public ::testing::TestWithParam<StallCase> {};

TEST_P(RecordingTapStall, AddsTheSilenceTheDeviceMissed) {
  const StallCase& c = GetParam();
  ScratchDir dir;
  host::HostOptions options;
  options.recordAudioFile = (dir.path / "sound.wav").string();
  DeviceHost device;
  int pulls = 0;
  {
    host::RecordingTap tap(options, device);
    tap.CardOpens(c.format, CardPull, &pulls, 0);
    tap.DevicePlays(1'000'000);
    const int frameBytes = c.format.channels * c.format.bits / 8;
    std::vector<uint8_t> out(static_cast<size_t>(c.pulledFrames * frameBytes));
    tap.Pull(out.data(), static_cast<int>(out.size()));
    // The device hears the show's card.
    EXPECT_EQ(pulls, 1);
    EXPECT_EQ(out.front(), 0x33);
    tap.KeepTimeline(1'000'000 + c.nowUs, 0);
    tap.Close();
  }
  EXPECT_EQ(device.locks, c.silentFrames > 0 ? 1 : 0);
  EXPECT_EQ(device.unlocks, device.locks);
  std::string wav = ReadAll(options.recordAudioFile);
  ASSERT_GE(wav.size(), 44u);
  const std::string pcm = wav.substr(44);
  const int frameBytes = c.format.channels * c.format.bits / 8;
  const auto pulledBytes = static_cast<size_t>(c.pulledFrames * frameBytes);
  ASSERT_EQ(pcm.size(), pulledBytes + static_cast<size_t>(c.silentFrames * frameBytes));
  EXPECT_EQ(pcm.substr(0, pulledBytes).find_first_not_of('\x33'), std::string::npos);
  const char silence = c.format.bits == 8 ? '\x80' : '\0';
  EXPECT_EQ(pcm.find_first_not_of(silence, pulledBytes), std::string::npos);
}

// The threshold is a tenth of a second plus four of the device's buffers:
// 2205 + 2048 frames at 22050 Hz with 512, 4410 + 4096 at 44100 Hz with 1024.
INSTANTIATE_TEST_SUITE_P(
    Cases, RecordingTapStall,
    ::testing::Values(StallCase{"InStep", {22050, 1, 8, 512}, 22050, 1'000'000, 0},
                      StallCase{"JitterIsNoStall", {22050, 1, 8, 512}, 22050 - 4253, 1'000'000, 0},
                      StallCase{"JustAStall", {22050, 1, 8, 512}, 22050 - 4254, 1'000'000, 4254},
                      StallCase{"StoppedTwoSeconds", {22050, 1, 8, 512}, 2205, 2'100'000, 44100},
                      StallCase{"StereoSixteenBit", {44100, 2, 16, 1024}, 4410, 1'000'000, 39690}),
    [](const ::testing::TestParamInfo<StallCase>& info) { return std::string(info.param.name); });

TEST(RecordingTap, NothingIsAddedWhileNoDevicePlays) {
  host::HostOptions options;
  DeviceHost device;
  host::RecordingTap tap(options, device);
  tap.KeepTimeline(10'000'000, 0);
  int pulls = 0;
  tap.CardOpens({22050, 1, 8, 512}, CardPull, &pulls, 0);
  tap.DevicePlays(0);
  tap.CardCloses();
  tap.KeepTimeline(20'000'000, 0);
  EXPECT_EQ(device.locks, 0);
}

// Without a device the card plays as the retraces begin, into the
// recordings, and nothing waits for a device's thread.
TEST(RecordingTap, WithoutADeviceTheCardPlaysOnTheRetraceClock) {
  ScratchDir dir;
  host::HostOptions options;
  options.recordAudioFile = (dir.path / "sound.wav").string();
  DeviceHost device;
  int pulls = 0;
  {
    host::RecordingTap tap(options, device);
    tap.CardOpens({22050, 1, 8, 512}, CardPull, &pulls, 0);
    tap.PlaysWithoutDevice(0);
    tap.KeepTimeline(0, 35);
    tap.KeepTimeline(0, 70);
    tap.CardCloses();
    tap.KeepTimeline(0, 140);
    tap.Close();
  }
  EXPECT_GE(pulls, 2);
  EXPECT_EQ(device.locks, 0);
  std::string pcm = ReadAll(options.recordAudioFile).substr(44);
  EXPECT_EQ(static_cast<int64_t>(pcm.size()), pc::SamplesBefore(70, 22050));
  EXPECT_EQ(pcm.find_first_not_of('\x33'), std::string::npos);
}

}  // namespace
