// What the speakers play of the card: the listener's level and stereo
// separation after the card, and the fades around a pause and a change of
// level, worked out by hand on a few frames.
#include "host/sound/speaker_mix.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

constexpr pc::SoundFormat kStereo16 = {44100, 2, 16, 1024};
constexpr pc::SoundFormat kStereo8 = {21739, 2, 8, 512};
constexpr pc::SoundFormat kMono8 = {22222, 1, 8, 512};

std::vector<uint8_t> Pcm16(const std::vector<int16_t>& samples) {
  std::vector<uint8_t> pcm;
  for (int16_t s : samples) {
    pcm.push_back(static_cast<uint8_t>(s));
    pcm.push_back(static_cast<uint8_t>(static_cast<uint16_t>(s) >> 8));
  }
  return pcm;
}

std::vector<int> Samples16(const std::vector<uint8_t>& pcm) {
  std::vector<int> s;
  for (size_t i = 0; i + 1 < pcm.size(); i += 2)
    s.push_back(static_cast<int16_t>(static_cast<uint16_t>(pcm[i] | pcm[i + 1] << 8)));
  return s;
}

TEST(SpeakerMix, LevelAndSeparationAsWorkedByHand) {
  const struct {
    const char* name;
    pc::SoundFormat format;
    int volume, separation;
    std::vector<uint8_t> in, out;
  } cases[] = {
      // The card's output as it is: every byte unchanged.
      {"full level, full separation", kStereo16, 100, 100, Pcm16({1000, -2000, 32767, -32768}),
       Pcm16({1000, -2000, 32767, -32768})},
      {"half level", kStereo16, 50, 100, Pcm16({1000, -2000, 7, -7}), Pcm16({500, -1000, 4, -4})},
      // Middle -500, sides 1500: mono is the middle on both, half is 750 off it.
      {"mono", kStereo16, 100, 0, Pcm16({1000, -2000}), Pcm16({-500, -500})},
      {"half separation", kStereo16, 100, 50, Pcm16({1000, -2000}), Pcm16({250, -1250})},
      {"hard left at 20 separation, 50 level", kStereo16, 50, 20, Pcm16({20000, 0}),
       Pcm16({6000, 4000})},
      {"silent", kStereo16, 0, 100, Pcm16({1000, -2000}), Pcm16({0, 0})},
      // 8-bit samples are unsigned around 128.
      {"8-bit stereo, half level",
       kStereo8,
       50,
       100,
       {0xC0, 0x40, 0x80, 0xFF},
       {0xA0, 0x60, 0x80, 0xC0}},
      {"8-bit stereo, mono", kStereo8, 100, 0, {0xFF, 0x01, 0xF0, 0x80}, {0x80, 0x80, 0xB8, 0xB8}},
      {"8-bit silent", kStereo8, 0, 100, {0xFF, 0x00}, {0x80, 0x80}},
      // One channel has no sides.
      {"8-bit mono at no separation", kMono8, 100, 0, {0xC0, 0x10}, {0xC0, 0x10}},
      {"8-bit mono at a fifth", kMono8, 20, 100, {0xC0, 0x10}, {0x8D, 0x6A}},
  };
  for (const auto& c : cases) {
    host::SpeakerMix mix;
    mix.Start(c.format, c.volume, c.separation);
    std::vector<uint8_t> pcm = c.in;
    mix.Play(pcm.data(), static_cast<int>(pcm.size()));
    EXPECT_EQ(pcm, c.out) << c.name;
  }
}

// The largest change from one sample to the next of channel 0, and where the
// output first stays at `settled`.
struct Course {
  int largestStep = 0;
  int settledAt = -1;
};
Course CourseOf(const std::vector<int>& samples, int channels, int settled) {
  Course c;
  for (size_t i = channels; i < samples.size(); i += channels)
    c.largestStep = std::max(c.largestStep, std::abs(samples[i] - samples[i - channels]));
  int n = static_cast<int>(samples.size()) / channels;
  for (int f = n - 1; f >= 0 && samples[f * channels] == settled; f--) c.settledAt = f;
  return c;
}

// A pause cuts the card off: a full-scale sound would click. The speakers
// fade from the last sample to silence in 10 ms, hold silence, and after the
// pause fade the card's sound in again; a change of level moves as gently.
TEST(SpeakerMix, PauseAndLevelChangesFadeInsteadOfStepping) {
  host::SpeakerMix mix;
  mix.Start(kStereo16, 100, 100);
  const int rate = kStereo16.rate, tenMs = rate / 100;
  // Full scale at most 10 ms from end to end: 32767 / 441 a frame.
  const int gentle = 32767 / tenMs + 2;
  std::vector<uint8_t> loud = Pcm16(std::vector<int16_t>(2 * 256, 30000));
  mix.Play(loud.data(), static_cast<int>(loud.size()));

  mix.SetPaused(true);
  EXPECT_TRUE(mix.Paused());
  std::vector<uint8_t> held(4 * 1024 * 2);
  mix.Hold(held.data(), static_cast<int>(held.size()));
  std::vector<int> s = Samples16(held);
  EXPECT_GT(s[0], 29000);  // it starts where the sound was
  Course out = CourseOf(s, 2, 0);
  EXPECT_LE(out.largestStep, gentle);
  EXPECT_GE(out.settledAt, 30000 / gentle);
  EXPECT_LE(out.settledAt, tenMs + 1);

  // Resumed: the card's sound comes up from silence.
  mix.SetPaused(false);
  std::vector<uint8_t> again = Pcm16(std::vector<int16_t>(2 * 1024, -30000));
  mix.Play(again.data(), static_cast<int>(again.size()));
  s = Samples16(again);
  EXPECT_LE(std::abs(s[0]), gentle);
  Course in = CourseOf(s, 2, -30000);
  EXPECT_LE(in.largestStep, gentle);
  EXPECT_LE(in.settledAt, tenMs + 1);

  // From full level to 90: a slope of a few frames, not a step, then 27000.
  mix.SetVolume(90);
  std::vector<uint8_t> lower = Pcm16(std::vector<int16_t>(2 * 256, 30000));
  mix.Play(lower.data(), static_cast<int>(lower.size()));
  s = Samples16(lower);
  EXPECT_EQ(s[0], 30000 - 30000 / tenMs);  // one step down already
  EXPECT_GT(s[2], s[4]);
  EXPECT_EQ(s.back(), 27000);
}

}  // namespace
