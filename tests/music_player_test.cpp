/*
 * Tests the music player from InitPlayer to ShutdownPlayer on tiny modules built in memory, so
 * that what should be heard can be worked out beforehand. BuildModule turns a ModuleShape into
 * file bytes, the fixture writes them to a scratch directory and loads them, and a CardHost
 * standing in for the sound device pulls PCM on the test's own thread. The PCM is judged by its
 * distance from silence, the song by the positions reported between pulls. The order of calls is
 * fixed: a host is installed, then InitPlayer, LoadModule and StartPlaying follow. Later tests
 * replace CardHost with the headless recorder or the SDL device, and the last one plays the show's
 * own module to its restart.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>
#include <vector>

#include "host/headless.h"
#include "host/sound/sdl_audio.h"
#include "music/mod_format.h"
#include "music/player.h"
#include "music/player_state.h"
#include "platform/trace.h"
#include "tests/support/forwarding_host.h"
#include "tests/support/machine.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/trace_capture.h"

namespace {

using Bytes = std::vector<uint8_t>;

// ---- Small modules of our own.

// One looping square-wave instrument; every pattern strikes a note of its own
// pitch at row 0, sets speed 1 and breaks to the next position, so each song
// position lasts exactly one tick.
struct ModuleShape {
  // Apart from the empty form, the text must hold at least four characters, since BuildModule
  // copies four bytes from it.
  std::string signature = "M.K.";  // "" for a 15-instrument module
  int channels = 4;
  // One pattern number for each song position. It must not be empty: BuildModule takes the largest
  // entry to learn how many patterns to store.
  std::vector<uint8_t> orders = {0};
  uint8_t restart = 0x7F;  // what ProTracker writes: none
};

// Module files keep their words high byte first, so 32 is stored as 00 20.
void Put16(Bytes& b, size_t at, int v) {
  b[at] = static_cast<uint8_t>(v >> 8);
  b[at + 1] = static_cast<uint8_t>(v);
}

// The sample number is split over two bytes around the 12-bit period. Sample 1, period 428
// (0x1AC), effect 0xF and parameter 1 become 01 AC 1F 01.
void PutCell(Bytes& b, size_t at, int sample, int period, int effect, int param) {
  b[at] = static_cast<uint8_t>((sample & 0xF0) | (period >> 8));
  b[at + 1] = static_cast<uint8_t>(period);
  b[at + 2] = static_cast<uint8_t>(((sample & 0x0F) << 4) | effect);
  b[at + 3] = static_cast<uint8_t>(param);
}

// Lays out header, orders, signature, patterns and sample data in file order. With 31 instruments
// the length byte is at 20 + 31 * 30 = 950, the signature at 1080 and the patterns at 1084. With
// 15 there is no signature, so the length byte is at 470 and the patterns start at 600.
Bytes BuildModule(const ModuleShape& shape) {
  bool old = shape.signature.empty();
  int instruments = old ? 15 : 31;
  size_t lengthAt = 20 + static_cast<size_t>(instruments) * 30;
  size_t patternsAt = lengthAt + 2 + 128 + (old ? 0 : 4);
  bool flt8 = shape.signature == "FLT8";
  int stored = *std::max_element(shape.orders.begin(), shape.orders.end()) + 1;
  int storedChannels = shape.channels;
  // FLT8 keeps each 8-channel pattern as two 4-channel halves, so the number of stored blocks must
  // be even: orders up to 2 give 3 blocks, rounded up to 4.
  if (flt8) stored = (stored + 1) & ~1, storedChannels = 4;
  size_t patternBytes = 64u * storedChannels * 4;

  Bytes b(patternsAt + stored * patternBytes, 0);
  std::memcpy(b.data(), "quor test", 9);
  size_t s = 20;  // instrument 1
  std::memcpy(&b[s], "square", 6);
  // Lengths and loops count words of two bytes, so 32 here matches the 64 bytes appended at the
  // end, and the loop covers the whole sample.
  Put16(b, s + 22, 32);  // length in words
  b[s + 25] = 64;        // volume
  Put16(b, s + 26, 0);   // loop start
  Put16(b, s + 28, 32);  // loop length
  b[lengthAt] = static_cast<uint8_t>(shape.orders.size());
  b[lengthAt + 1] = shape.restart;
  std::copy(shape.orders.begin(), shape.orders.end(), b.begin() + lengthAt + 2);
  if (!old) std::memcpy(&b[lengthAt + 130], shape.signature.data(), 4);
  for (int p = 0; p < stored; p++) {
    size_t row0 = patternsAt + p * patternBytes;
    // A cell holds one effect, so the speed goes into channel 0 and the break into channel 1. The
    // period falls by 8 with each pattern (428, 420, 412), which gives each pattern a pitch of its
    // own.
    PutCell(b, row0, 1, 428 - 8 * p, 0xF, 1);
    PutCell(b, row0 + 4, 0, 0, 0xD, 0);
  }
  // Samples are signed bytes: half a wave at +64, half at -64. They follow the last pattern
  // directly, where a loader expects instrument 1's data.
  for (int i = 0; i < 64; i++) b.push_back(i < 32 ? 0x40 : 0xC0);
  return b;
}

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// ---- Hosts around the headless PC whose sound device the test controls.

// A card the test plays by hand: it records the format asked for and pulls
// PCM when the test says so.
class CardHost final : public ForwardingHost {
 public:
  // With `present` false the card refuses to open, which is how tests stand in for a machine
  // without a sound device.
  explicit CardHost(bool present) : present_(present) {}
  bool OpenSound(const pc::SoundFormat& format, pc::SoundPull pull, void* user) override {
    // Counted before the refusal, so a failed attempt shows as well. The inactive-player test
    // relies on this to tell a missing device (1) from a kind for which the host is not even asked
    // (0).
    opens++;
    if (!present_) return false;
    format_ = format;
    pull_ = pull;
    user_ = user;
    return true;
  }
  void CloseSound() override {
    closes++;
    // The null callback is what marks the card closed. The format is kept, so Format() can still
    // be read afterwards.
    pull_ = nullptr;
  }
  // Nothing to lock: PCM is pulled on the same thread that makes the player's calls, so the two
  // cannot overlap.
  void LockSound() override {}
  void UnlockSound() override {}

  bool IsOpen() const { return pull_ != nullptr; }
  const pc::SoundFormat& Format() const { return format_; }
  int FrameBytes() const { return format_.channels * format_.bits / 8; }
  Bytes Pull(int frames) {
    // Prefilled with 0x55, which is silence in neither format. A callback that leaves bytes
    // unwritten, or a closed card, therefore fails the AllSilent checks instead of passing by
    // luck.
    Bytes out(static_cast<size_t>(frames * FrameBytes()), 0x55);
    if (pull_) pull_(user_, out.data(), static_cast<int>(out.size()));
    return out;
  }
  Bytes PullBuffer() { return Pull(format_.frames); }

  int opens = 0;
  int closes = 0;

 private:
  bool present_;
  pc::SoundFormat format_{};
  pc::SoundPull pull_ = nullptr;
  void* user_ = nullptr;
};

// The interactive host's arrangement: sound through the SDL2 device.
class SdlHost final : public ForwardingHost {
 public:
  SdlHost() : audio_(host::CreateSdlAudio()) {}
  // The device holds a pointer to this host for its callback, so it is closed before the members
  // that callback uses go away.
  ~SdlHost() override { audio_->Close(); }
  bool OpenSound(const pc::SoundFormat& format, pc::SoundPull pull, void* user) override {
    // Stored before the device is opened, because the audio thread may call Counted before Open
    // has returned.
    pull_ = pull;
    user_ = user;
    return audio_->Open(format, Counted, this);
  }
  void CloseSound() override { audio_->Close(); }
  void LockSound() override { audio_->Lock(); }
  void UnlockSound() override { audio_->Unlock(); }
  // Atomic because the audio thread counts while the test thread reads.
  std::atomic<int> pulls{0};

 private:
  // Passes the request on to the player's own callback, then counts it, so a count above zero
  // means that a buffer has been filled through the whole chain.
  static void Counted(void* self, uint8_t* out, int bytes) {
    auto* h = static_cast<SdlHost*>(self);
    h->pull_(h->user_, out, bytes);
    h->pulls++;
  }
  std::unique_ptr<host::SdlAudio> audio_;
  pc::SoundPull pull_ = nullptr;
  void* user_ = nullptr;
};

// Sets an environment variable for one test.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    const char* old = getenv(name);
    // Remembers whether the variable existed at all, so that an unset one is unset again rather
    // than left empty. The value is copied because setenv may invalidate the pointer getenv gave.
    had_ = old != nullptr;
    if (had_) saved_ = old;
    setenv(name, value, 1);
  }
  ~ScopedEnv() {
    if (had_) {
      setenv(name_, saved_.c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  // Only the pointer is kept, so the name must outlive the object; the tests pass string literals.
  const char* name_;
  bool had_;
  std::string saved_;
};

// Eight-bit PCM is unsigned around 0x80, 16-bit PCM signed around 0. Both bytes of a silent 16-bit
// sample are 0, so a bytewise comparison works for either format.
uint8_t Silence(const pc::SoundFormat& f) {
  return f.bits == 8 ? 0x80 : 0x00;
}

bool AllSilent(const Bytes& pcm, const pc::SoundFormat& f) {
  return std::all_of(pcm.begin(), pcm.end(), [&](uint8_t b) { return b == Silence(f); });
}

// Largest distance of a sample from silence.
int Peak(const Bytes& pcm, const pc::SoundFormat& f) {
  int peak = 0;
  if (f.bits == 8) {
    for (uint8_t b : pcm) peak = std::max(peak, std::abs(b - 0x80));
  } else {
    for (size_t i = 0; i + 1 < pcm.size(); i += 2) {
      // Low byte first, then narrowed to get the sign back: bytes 00 C0 make 0xC000, which is
      // -16384 and counts as 16384. Widening to int before abs keeps -32768 from overflowing.
      auto v = static_cast<int16_t>(pcm[i] | pcm[i + 1] << 8);
      peak = std::max(peak, std::abs(int{v}));
    }
  }
  return peak;
}

// The samples of one side of stereo PCM.
Bytes OneSide(const Bytes& pcm, const pc::SoundFormat& f, int side) {
  Bytes out;
  size_t sampleBytes = static_cast<size_t>(f.bits / 8);
  // Starts at the wanted side's first sample and steps over whole frames. For 16-bit PCM, side 1
  // takes bytes 2, 3, 6, 7 and so on.
  for (size_t i = side * sampleBytes; i + sampleBytes <= pcm.size(); i += 2 * sampleBytes) {
    out.insert(out.end(), pcm.begin() + i, pcm.begin() + i + sampleBytes);
  }
  return out;
}

// Gives each test a fresh machine with a working card, and ends the player while its host is still
// installed. Tests that need another host reset the machine and install their own; `card` must not
// be used after that.
class MusicPlayer : public ::testing::Test {
 protected:
  void SetUp() override { Install(true); }
  void TearDown() override {
    ShutdownPlayer();
    trace::Close();
    // A host with an SDL device lets go of SDL's audio here.
    ResetPc();
  }
  void Install(bool present) {
    ResetPc();
    auto h = std::make_unique<CardHost>(present);
    // Borrowed: the installed host is owned elsewhere, so this pointer is good only until the next
    // reset.
    card = h.get();
    pc::InstallHost(std::move(h));
  }
  // Inits a card and loads a module written from `shape`; answers LoadModule's answer.
  uint16_t Load(const ModuleShape& shape, uint16_t kind = GravisUltraSound) {
    // The card has to come first, as LoadModule answers 0 while the player is inactive.
    InitPlayer(kind, 0, 0, 0);
    return LoadModule(dir.Write("SONG.MOD", BuildModule(shape)));
  }
  // The song positions heard over `ticks` ticks, one entry per change.
  std::vector<int> PositionsHeard(int ticks) {
    std::vector<int> heard;
    int tickFrames = card->Format().rate / 50;  // 125 BPM
    // Four pulls a tick, so no position is stepped over. At 44100 Hz a tick is 882 frames and a
    // pull 220, rounded down; seven ticks make 28 pulls or 6160 frames, just short of the 6174
    // where an eighth position would begin. The loop also ends when the song does.
    for (int i = 0; i < ticks * 4 && PlayerPlaying(); i++) {
      card->Pull(tickFrames / 4);
      // Only changes are listed, so a position that repeats itself directly shows up once.
      if (heard.empty() || heard.back() != PlayerPosition()) heard.push_back(PlayerPosition());
    }
    return heard;
  }

  CardHost* card = nullptr;
  ScratchDir dir;
};

// ---- The card kinds.

struct CardCase {
  uint16_t kind;
  int rate, channels, bits;
};

TEST_F(MusicPlayer, EachCardKindOpensItsFormat) {
  const CardCase cases[] = {
      {AutoDetect, 44100, 2, 16},
      {SoundBlaster, 22222, 1, 8},
      {SoundBlasterPro, 21739, 2, 8},
      {GravisUltraSound, 44100, 2, 16},
  };
  for (const CardCase& c : cases) {
    SCOPED_TRACE(c.kind);
    Install(true);
    InitPlayer(c.kind, 0x220, 7, 1);
    ASSERT_TRUE(PlayerActive());
    ASSERT_TRUE(card->IsOpen());
    EXPECT_EQ(card->Format().rate, c.rate);
    EXPECT_EQ(card->Format().channels, c.channels);
    EXPECT_EQ(card->Format().bits, c.bits);
    EXPECT_GT(card->Format().frames, 0);
    // The buffer size bounds how late a change is heard: 1024 frames at 44100 Hz are about 23 ms.
    EXPECT_LE(card->Format().frames, 1024);
    ShutdownPlayer();
    EXPECT_FALSE(card->IsOpen());
  }
}

TEST_F(MusicPlayer, EachCardKindMixesInItsFormat) {
  for (uint16_t kind : {AutoDetect, SoundBlaster, SoundBlasterPro, GravisUltraSound}) {
    SCOPED_TRACE(kind);
    Install(true);
    ASSERT_EQ(Load({.orders = {0, 1, 2}}, kind), 4);
    StartPlaying(1);
    Bytes pcm = card->Pull(4000);
    // Silence bytes differ (0x80 against 0): a wrong sample format shows as
    // a constant offset or as noise far above the instrument's level.
    int peak = Peak(pcm, card->Format());
    EXPECT_GT(peak, card->Format().bits == 8 ? 2 : 500);
    EXPECT_LT(peak, card->Format().bits == 8 ? 127 : 32000);
    if (card->Format().channels == 2) {
      // The one instrument plays on channel 0, which the cards put hard left.
      EXPECT_EQ(Peak(OneSide(pcm, card->Format(), 0), card->Format()), peak);
      // One step is allowed for rounding on the side that should be silent.
      EXPECT_LE(Peak(OneSide(pcm, card->Format(), 1), card->Format()), 1);
    }
  }
}

TEST_F(MusicPlayer, GravisUltraSoundInterpolatesUnlikeTheFoundCard) {
  // Same rate and format; only the spline between samples differs.
  Bytes pcm[2];
  uint16_t kinds[2] = {AutoDetect, GravisUltraSound};
  for (int i = 0; i < 2; i++) {
    Install(true);
    ASSERT_EQ(Load({.orders = {0, 1, 2}}, kinds[i]), 4);
    StartPlaying(1);
    pcm[i] = card->Pull(4000);
  }
  // Both kinds open 44100 Hz, 16-bit stereo and pull 4000 frames, so the lengths agree and any
  // difference lies in the mixing.
  EXPECT_NE(pcm[0], pcm[1]);
}

TEST_F(MusicPlayer, ShutdownRunsAsExitHookBeforeTheEarlierOne) {
  static bool ActiveWhenEarlierHookRan;
  // Starts true so that the last check fails both when the earlier hook does not run and when it
  // runs while the player is still active.
  ActiveWhenEarlierHookRan = true;
  // Registered before InitPlayer adds its own hook. Hooks run latest first, so the player must
  // already be down when this one looks.
  dos::AddExitHook([] { ActiveWhenEarlierHookRan = PlayerActive(); });
  ASSERT_EQ(Load({}), 4);
  StartPlaying(1);
  EXPECT_EQ(ExitCodeOf([] { dos::Halt(0); }), 0);
  EXPECT_FALSE(PlayerActive());
  EXPECT_FALSE(ActiveWhenEarlierHookRan);
  EXPECT_EQ(card->closes, 1);
}

// ---- An inactive player.

TEST_F(MusicPlayer, KindAboveThreeOrNoDeviceLeavesThePlayerInactive) {
  struct Case {
    const char* what;
    uint16_t kind;
    bool device;
  } cases[] = {{"kind 4", 4, true},
               {"kind 0xFFFF", 0xFFFF, true},
               {"no device", AutoDetect, false},
               {"no device, GUS", GravisUltraSound, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Install(c.device);
    TraceCapture trace;
    InitPlayer(c.kind, 0, 0, 0);
    EXPECT_FALSE(PlayerActive());
    // The module is a good one, so the 0 comes from the missing card and not from the file.
    EXPECT_EQ(LoadModule(dir.Write("Quordemo.mod", BuildModule({}))), 0);
    SetMasterVolume(40);
    StartPlaying(1);
    EXPECT_FALSE(PlayerPlaying());
    EXPECT_EQ(PlayerMixVolume(), -1);
    StopPlaying();
    EXPECT_EQ(ExitCodeOf([] { dos::Halt(0); }), 0);
    trace.Stop();
    std::string lines = ReadText(trace.File());
    // Every call is traced; no exit hook was registered, so no shutdown.
    EXPECT_NE(lines.find("music InitPlayer " + std::to_string(c.kind) + " 0 0 0\n"),
              std::string::npos);
    EXPECT_NE(lines.find("music LoadModule "), std::string::npos);
    EXPECT_NE(lines.find("music SetMasterVolume 40\n"), std::string::npos);
    EXPECT_NE(lines.find("music StartPlaying 1\n"), std::string::npos);
    EXPECT_NE(lines.find("music StopPlaying\n"), std::string::npos);
    EXPECT_EQ(lines.find("music ShutdownPlayer"), std::string::npos);
    // A kind above 3 is turned down before the host is asked; the other cases try to open the
    // device once and fail.
    EXPECT_EQ(card->opens, c.kind > 3 ? 0 : 1);
  }
}

TEST_F(MusicPlayer, TracesTheShowsCallsExactly) {
  dir.Write("Quordemo.mod", BuildModule({}));
  TraceCapture trace;
  InitPlayer(0, 0, 0, 0);
  LoadModule("Quordemo.mod");
  SetMasterVolume(12);
  StartPlaying(1);
  StopPlaying();
  ShutdownPlayer();
  trace.Stop();
  // Compared as a whole, so an extra, missing or reordered line fails too. The volume is traced as
  // given, 12, not as the mixer's percentage.
  EXPECT_EQ(ReadText(trace.File()),
            "0 music InitPlayer 0 0 0 0\n"
            "0 music LoadModule Quordemo.mod\n"
            "0 music SetMasterVolume 12\n"
            "0 music StartPlaying 1\n"
            "0 music StopPlaying\n"
            "0 music ShutdownPlayer\n");
}

// ---- Modules.

struct SignatureCase {
  const char* signature;
  int channels;
};

TEST_F(MusicPlayer, LoadModuleAnswersTheChannelsOfItsSignature) {
  const SignatureCase cases[] = {{"M.K.", 4}, {"FLT4", 4}, {"M!K!", 4}, {"4CHN", 4}, {"6CHN", 6},
                                 {"FLT8", 8}, {"8CHN", 8}, {"CD81", 8}, {"OCTA", 8}, {"", 4}};
  for (const SignatureCase& c : cases) {
    SCOPED_TRACE(c.signature);
    Install(true);
    // Two orders make two stored blocks, which for FLT8 are the two halves of a single 8-channel
    // pattern.
    ModuleShape shape{.signature = c.signature, .channels = c.channels, .orders = {0, 1}};
    ASSERT_EQ(Load(shape), c.channels);
    StartPlaying(1);
    EXPECT_GT(Peak(card->Pull(2000), card->Format()), 500) << "loaded but silent";
  }
}

TEST_F(MusicPlayer, ReadsTheDosNameWithoutRegardToCase) {
  InitPlayer(GravisUltraSound, 0, 0, 0);
  dir.Write("QUORDEMO.MOD", BuildModule({.signature = "6CHN", .channels = 6}));
  // Six channels rather than the usual four, so the answer also shows that this very file was
  // read.
  EXPECT_EQ(LoadModule(dir / "Quordemo.mod"), 6);
}

TEST_F(MusicPlayer, UnreadableOrUnplayableFileAnswersZeroAndStaysSilent) {
  Bytes good = BuildModule({.orders = {0, 1, 2}});
  Bytes noLength = good, text(3000, 'x');
  // 950 is the song length byte of a 31-instrument module.
  noLength[950] = 0;
  struct Case {
    const char* what;
    Bytes bytes;
  } cases[] = {
      {"empty", {}},
      {"shorter than a header", Bytes(good.begin(), good.begin() + 900)},
      {"cut in the patterns", Bytes(good.begin(), good.begin() + 1084 + 2 * 1024 + 100)},
      {"song length 0", noLength},
      {"text", text},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Install(true);
    InitPlayer(GravisUltraSound, 0, 0, 0);
    EXPECT_EQ(LoadModule(dir.Write("BAD.MOD", c.bytes)), 0);
    // Starting after a failed load must do no harm: the player does not count as playing, and the
    // card still gets proper silence.
    StartPlaying(1);
    EXPECT_FALSE(PlayerPlaying());
    EXPECT_TRUE(AllSilent(card->PullBuffer(), card->Format()));
  }
  InitPlayer(GravisUltraSound, 0, 0, 0);
  EXPECT_EQ(LoadModule(dir / "MISSING.MOD"), 0);
}

TEST_F(MusicPlayer, FileLargerThanAnyModuleIsRefusedWithoutReadingItWhole) {
  InitPlayer(GravisUltraSound, 0, 0, 0);
  Bytes atLimit = BuildModule({});
  // Exactly the limit is still accepted; the one byte added below is enough for a refusal.
  atLimit.resize(kModuleSizeLimit, 0);  // trailing bytes are no harm
  EXPECT_EQ(LoadModule(dir.Write("BIG.MOD", atLimit)), 4);
  atLimit.push_back(0);
  EXPECT_EQ(LoadModule(dir.Write("BIG.MOD", atLimit)), 0);
  // An endless file: refused once the limit is passed.
  EXPECT_EQ(LoadModule("/dev/zero"), 0);
  StartPlaying(1);
  EXPECT_FALSE(PlayerPlaying());
}

TEST_F(MusicPlayer, FailedLoadReleasesTheModuleBefore) {
  ASSERT_EQ(Load({}), 4);
  EXPECT_EQ(LoadModule(dir.Write("BAD.MOD", Bytes(10, 0))), 0);
  // If the first module were still held, this would start it and the buffer would not be silent.
  StartPlaying(1);
  EXPECT_TRUE(AllSilent(card->PullBuffer(), card->Format()));
}

// ---- Song end.

struct RestartCase {
  const char* signature;
  int channels;
};

TEST_F(MusicPlayer, RepeatGoesOnAtTheRestartPosition) {
  // libxmp's own reading keeps the restart byte for some of these forms and
  // drops it for others; all of them must go on at position 2.
  const RestartCase cases[] = {{"M.K.", 4}, {"FLT4", 4}, {"M!K!", 4}, {"4CHN", 4}, {"6CHN", 6},
                               {"8CHN", 8}, {"CD81", 8}, {"OCTA", 8}, {"", 4}};
  for (const RestartCase& c : cases) {
    SCOPED_TRACE(c.signature);
    Install(true);
    ASSERT_EQ(Load({.signature = c.signature,
                    .channels = c.channels,
                    .orders = {0, 1, 2, 3},
                    .restart = 2}),
              c.channels);
    StartPlaying(1);
    std::vector<int> expected = {0, 1, 2, 3, 2, 3, 2, 3, 2, 3};
    std::vector<int> heard = PositionsHeard(10);
    // Pulling may reach a position beyond the ten compared, so the surplus is cut off. A list that
    // is too short stays short and fails.
    heard.resize(std::min(heard.size(), expected.size()));
    EXPECT_EQ(heard, expected);
    EXPECT_TRUE(PlayerPlaying());
  }
}

TEST_F(MusicPlayer, RestartByteBeyondTheSongMeansTheFirstPosition) {
  // Three positions are numbered 0 to 2, so 3 is the first value out of range. The 0 is a valid
  // restart with the same result.
  for (uint8_t restart : {uint8_t{0}, uint8_t{3}, uint8_t{0x7F}, uint8_t{0xFF}}) {
    SCOPED_TRACE(int{restart});
    Install(true);
    ASSERT_EQ(Load({.orders = {0, 1, 2}, .restart = restart}), 4);
    StartPlaying(1);
    std::vector<int> heard = PositionsHeard(7);
    EXPECT_EQ(heard, (std::vector<int>{0, 1, 2, 0, 1, 2, 0}));
  }
}

TEST_F(MusicPlayer, RepeatZeroStopsAtTheSongsEnd) {
  // "M.K." keeps its restart byte in libxmp's reading, "M!K!" gets it put
  // back by the player: either way the song ends after its last position.
  for (const char* signature : {"M.K.", "M!K!"}) {
    SCOPED_TRACE(signature);
    Install(true);
    ASSERT_EQ(Load({.signature = signature, .orders = {0, 1, 2, 3}, .restart = 1}), 4);
    StartPlaying(0);
    // Twenty ticks are far more than the song's four, so PositionsHeard returns because the song
    // has ended. The position must still read 3 after the pull that ends it, or a fifth entry
    // would appear.
    EXPECT_EQ(PositionsHeard(20), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_FALSE(PlayerPlaying());
    EXPECT_TRUE(AllSilent(card->PullBuffer(), card->Format()));
    // Started again, it plays from the first position.
    StartPlaying(1);
    card->Pull(100);
    EXPECT_EQ(PlayerPosition(), 0);
    EXPECT_TRUE(PlayerPlaying());
  }
}

TEST_F(MusicPlayer, SilentBeforeStartAndAfterStop) {
  ASSERT_EQ(Load({.orders = {0, 1}}), 4);
  EXPECT_TRUE(AllSilent(card->PullBuffer(), card->Format()));
  StartPlaying(1);
  EXPECT_FALSE(AllSilent(card->PullBuffer(), card->Format()));
  StopPlaying();
  EXPECT_FALSE(PlayerPlaying());
  EXPECT_TRUE(AllSilent(card->PullBuffer(), card->Format()));
}

TEST_F(MusicPlayer, SilenceOfAnEightBitCardIsTheMiddleValue) {
  ASSERT_EQ(Load({}, SoundBlaster), 4);
  Bytes pcm = card->PullBuffer();
  EXPECT_TRUE(std::all_of(pcm.begin(), pcm.end(), [](uint8_t b) { return b == 0x80; }));
}

// ---- Volume.

TEST_F(MusicPlayer, MasterVolumeMapsOntoLibxmpsScale) {
  // The scale is volume * 100 / 64, rounded down, with anything above 64 taken as 64: 63 gives
  // 98.4 and so 98, 1 gives 1.56 and so 1.
  const std::pair<int, int> cases[] = {{64, 100}, {65, 100}, {255, 100}, {0, 0},
                                       {32, 50},  {63, 98},  {1, 1}};
  ASSERT_EQ(Load({}), 4);
  StartPlaying(1);
  for (auto [volume, xmp] : cases) {
    SetMasterVolume(static_cast<uint8_t>(volume));
    EXPECT_EQ(PlayerMixVolume(), xmp) << volume;
  }
}

TEST_F(MusicPlayer, VolumeSetBeforeStartHoldsAfterIt) {
  ASSERT_EQ(Load({}), 4);
  SetMasterVolume(32);
  StartPlaying(1);
  EXPECT_EQ(PlayerMixVolume(), 50);
  // A second start must take the new volume as well, not the one from the first.
  SetMasterVolume(0);
  StartPlaying(1);
  EXPECT_EQ(PlayerMixVolume(), 0);
  EXPECT_TRUE(AllSilent(card->PullBuffer(), card->Format()));
}

TEST_F(MusicPlayer, VolumeTakesEffectWithinOneBuffer) {
  for (uint16_t kind : {SoundBlaster, GravisUltraSound}) {
    SCOPED_TRACE(kind);
    Install(true);
    ASSERT_EQ(Load({.orders = {0, 1, 2, 3}}, kind), 4);
    StartPlaying(1);
    const pc::SoundFormat& f = card->Format();
    int loud = Peak(card->PullBuffer(), f);
    ASSERT_GT(loud, f.bits == 8 ? 4 : 1000);
    SetMasterVolume(32);
    // This buffer may still carry the old volume or the change to it, so it is thrown away and the
    // next one measured.
    card->PullBuffer();
    int half = Peak(card->PullBuffer(), f);
    // Half volume should give about half the peak. The wide limits, a quarter to three quarters,
    // leave room for the different pitches and for 8-bit rounding.
    EXPECT_LT(half, loud * 3 / 4);
    EXPECT_GT(half, loud / 4);
    SetMasterVolume(0);
    card->PullBuffer();
    EXPECT_LE(Peak(card->PullBuffer(), f), 1);
  }
}

// ---- Through the hosts.

TEST_F(MusicPlayer, HeadlessRecorderTakesTheCardsPcm) {
  std::string wav = dir / "music.wav";
  host::HostOptions o;
  o.headless = true;
  o.recordAudioFile = wav;
  ResetPc();
  pc::InstallHost(host::CreateHeadlessHost(o));
  InitPlayer(SoundBlaster, 0x220, 5, 1);
  ASSERT_EQ(LoadModule(dir.Write("SONG.MOD", BuildModule({.orders = {0, 1, 2}}))), 4);
  StartPlaying(1);
  for (int i = 0; i < 70; i++) {
    // Waiting for the bit to rise and then to fall passes one whole retrace.
    retrace::WaitForBit(true);
    retrace::WaitForBit(false);
  }
  ShutdownPlayer();
  // The recording is whole when the host ends.
  pc::TheHost().Shutdown();
  std::string bytes = ReadText(wav);
  ASSERT_GT(bytes.size(), 44u);
  // Reads the WAV header's little-endian fields. The casts to uint8_t keep bytes above 0x7F from
  // spreading their sign into the higher bits.
  auto u16 = [&](size_t at) { return uint8_t(bytes[at]) | uint8_t(bytes[at + 1]) << 8; };
  auto u32 = [&](size_t at) { return u16(at) | u16(at + 2) << 16; };
  EXPECT_EQ(u16(22), 1);      // mono
  EXPECT_EQ(u32(24), 22222);  // rate
  EXPECT_EQ(u16(34), 8);      // bits
  // 70 retraces of 70.086 Hz: just under one second of the card's rate.
  EXPECT_NEAR(static_cast<double>(u32(40)), 22222.0 * 70 / 70.0863, 1024);
  // The samples follow the 44-byte header. Peak looks only at the bits of the format given to it.
  Bytes pcm(bytes.begin() + 44, bytes.end());
  EXPECT_GT(Peak(pcm, {22222, 1, 8, 512}), 2);
}

TEST_F(MusicPlayer, PlaysOnTheSdlDeviceUnderTheDummyDriver) {
  // Set before the host opens its device, since SDL picks its driver when its audio starts.
  ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
  ResetPc();
  auto h = std::make_unique<SdlHost>();
  SdlHost* sdl = h.get();
  pc::InstallHost(std::move(h));
  InitPlayer(GravisUltraSound, 0, 0, 0);
  ASSERT_TRUE(PlayerActive());
  ASSERT_EQ(LoadModule(dir.Write("SONG.MOD", BuildModule({.orders = {0, 1, 2, 3}, .restart = 1}))),
            4);
  StartPlaying(1);
  // The dummy driver calls back in real time; wait for the song to move on
  // past its end while the show thread keeps changing the volume.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  bool wrapped = false;
  int16_t last = 0;
  for (int i = 0; !wrapped && std::chrono::steady_clock::now() < deadline; i++) {
    // Sweeps 0 to 64 over and over, so volume calls meet the audio thread's mixing at many
    // different moments.
    SetMasterVolume(static_cast<uint8_t>(i % 65));
    int16_t now = PlayerPosition();
    wrapped = now < last;
    // Updated even in the round that sees the step back, so `last` ends as the position the song
    // returned to: 1, the restart.
    last = now;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_TRUE(wrapped);
  EXPECT_EQ(last, 1);
  EXPECT_GT(sdl->pulls.load(), 0);
  ShutdownPlayer();
}

TEST_F(MusicPlayer, NoSdlDeviceMeansNoCard) {
  // SDL cannot start a driver of this name, so opening fails and the player must stay inactive.
  ScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");
  ResetPc();
  pc::InstallHost(std::make_unique<SdlHost>());
  InitPlayer(AutoDetect, 0, 0, 0);
  EXPECT_FALSE(PlayerActive());
}

// ---- The show's own module.

TEST_F(MusicPlayer, ShowModuleLoadsAsFourChannelsAndRestartsWhereItSays) {
  std::string path = std::string(QUOR_SOURCE_DIR) + "/data/Quordemo.mod";
  // The module is a product of the build, so its absence skips the test rather than failing it.
  if (access(path.c_str(), R_OK) != 0) GTEST_SKIP() << "data/Quordemo.mod not made yet";
  std::string bytes = ReadText(path);
  ModuleLayout layout = ReadModuleLayout(reinterpret_cast<const uint8_t*>(bytes.data()),
                                         static_cast<uint32_t>(bytes.size()));
  ASSERT_TRUE(layout.valid);
  EXPECT_EQ(layout.channels, 4);
  // A restart at 0 could not be told from simply falling back to the first position, so the last
  // check would prove little.
  EXPECT_NE(layout.restart, 0);

  InitPlayer(SoundBlaster, 0, 0, 0);
  ASSERT_EQ(LoadModule(path), 4);
  StartPlaying(1);
  // Play through the song (at most ten minutes of it) until it starts over.
  int16_t last = 0;
  bool wrapped = false;
  // At 22222 Hz and 512 frames a buffer, 26041 pulls make the ten minutes.
  for (int i = 0; i < 600 * 22222 / 512 && !wrapped; i++) {
    card->PullBuffer();
    wrapped = PlayerPosition() < last;
    // Left alone once the song has stepped back, so `last` keeps the final position before the
    // restart, which must be the song's last.
    if (!wrapped) last = PlayerPosition();
  }
  ASSERT_TRUE(wrapped);
  EXPECT_EQ(last, layout.songLength - 1);
  EXPECT_EQ(PlayerPosition(), layout.restart);
}

}  // namespace
