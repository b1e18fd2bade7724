// The host's options: what each accepted form sets, what is refused, and the
// --help text made from the option table.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "host/options.h"

namespace {

struct Parsed {
  bool run;
  int exitCode;
  host::HostOptions options;
  std::string err;
};

Parsed Parse(std::vector<std::string> args) {
  args.insert(args.begin(), "quordemo");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  Parsed p{};
  p.exitCode = -1;
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  p.run = host::ParseOptions(static_cast<int>(argv.size()), argv.data(), p.options, p.exitCode);
  p.err = testing::internal::GetCapturedStderr();
  testing::internal::GetCapturedStdout();
  return p;
}

TEST(HostOptions, AcceptedFormsSetTheirFields) {
  Parsed p = Parse({"--headless", "--scale", "3", "--seed=4294967295", "--keys", "y,@5:esc",
                    "--trace=t", "--record-frames", "frames", "--no-sound-device", "--realtime"});
  ASSERT_TRUE(p.run);
  EXPECT_TRUE(p.options.headless);
  EXPECT_TRUE(p.options.realtime);
  EXPECT_TRUE(p.options.noSoundDevice);
  EXPECT_FALSE(p.options.fullscreen);
  EXPECT_EQ(p.options.scale, 3);
  EXPECT_EQ(p.options.seed, 4294967295u);
  // The script arrives parsed: Y when the program waits, Esc (27, scan code
  // 1) at retrace 5.
  ASSERT_EQ(p.options.keys.size(), 2u);
  EXPECT_EQ(p.options.keys[0].when, keyscript::When::kOnWait);
  EXPECT_EQ(p.options.keys[0].ascii, 'y');
  EXPECT_EQ(p.options.keys[1].when, keyscript::When::kAtRetrace);
  EXPECT_EQ(p.options.keys[1].n, 5u);
  EXPECT_EQ(p.options.keys[1].ascii, 27);
  EXPECT_EQ(p.options.keys[1].scan, 1);
  EXPECT_EQ(p.options.traceFile, "t");
  EXPECT_EQ(p.options.recordFramesDir, "frames");
  Parsed window = Parse({"--fullscreen", "--size", "1000x750", "--scaler=integer", "--window"});
  ASSERT_TRUE(window.run);
  EXPECT_FALSE(window.options.fullscreen);
  EXPECT_EQ(window.options.width, 1000);
  EXPECT_EQ(window.options.height, 750);
  EXPECT_EQ(window.options.scaler, render::Scaler::kInteger);
  EXPECT_EQ(Parse({}).options.scaler, render::Scaler::kSharp);
  EXPECT_EQ(Parse({"--scaler", "nearest"}).options.scaler, render::Scaler::kNearest);
  // The last of --size and --scale counts.
  Parsed last = Parse({"--size", "640x400", "--scale", "2"});
  EXPECT_EQ(last.options.width, 0);
  EXPECT_EQ(last.options.scale, 2);
  Parsed video = Parse({"--record-video", "Show.MKV", "--fps", "60"});
  ASSERT_TRUE(video.run);
  EXPECT_EQ(video.options.recordVideoFile, "Show.MKV");
  EXPECT_EQ(video.options.videoFps, 60);
  // The video's pixel blocks: 2 unless asked, 4 on request, also for the
  // window's captures without --record-video.
  EXPECT_EQ(video.options.videoScale, 2);
  EXPECT_EQ(Parse({"--video-scale", "4"}).options.videoScale, 4);
  EXPECT_EQ(Parse({"--record-video", "a.mkv", "--video-scale=2"}).options.videoScale, 2);
  // The capture folders, as given.
  Parsed dirs = Parse({"--pictures-dir", "shots", "--videos-dir=/srv/v"});
  EXPECT_EQ(dirs.options.picturesDir, "shots");
  EXPECT_EQ(dirs.options.videosDir, "/srv/v");
  // A value may begin with dashes when it is given apart.
  EXPECT_EQ(Parse({"--dump-text", "--x"}).options.dumpTextFile, "--x");
  // The speakers: full level and the card's own stereo unless asked.
  Parsed plain = Parse({});
  EXPECT_EQ(plain.options.volume, 100);
  EXPECT_EQ(plain.options.stereoSeparation, 100);
  EXPECT_EQ(plain.options.audioDevice, "");
  Parsed speakers = Parse({"--volume", "0", "--stereo-separation=35", "--audio-device",
                           "Built-in Audio Analog Stereo", "--list-audio-devices"});
  ASSERT_TRUE(speakers.run);
  EXPECT_EQ(speakers.options.volume, 0);
  EXPECT_EQ(speakers.options.stereoSeparation, 35);
  EXPECT_EQ(speakers.options.audioDevice, "Built-in Audio Analog Stereo");
  EXPECT_TRUE(speakers.options.listAudioDevices);
  EXPECT_EQ(Parse({"--volume=100"}).options.volume, 100);
}

TEST(HostOptions, RefusedFormsEndWithCode2) {
  const std::vector<std::vector<std::string>> cases = {
      {"--scale", "0"},
      {"--scale", "9"},
      {"--scale=12"},
      {"--seed", "-1"},
      {"--seed", "4294967296"},
      {"--seed="},
      {"--keys", "@x"},
      {"--trace"},
      {"--headless=yes"},
      {"--frobnicate"},
      {"-x"},
      // What only a headless run uses is refused without --headless.
      {"--realtime"},
      {"--keys", "y"},
      {"--keys=n,x", "--window"},
      {"--no-sound-device"},
      {"--volume", "101"},
      {"--volume", "-1"},
      {"--volume", "+5"},
      {"--volume", "50%"},
      {"--volume="},
      {"--stereo-separation", "1000"},
      {"--stereo-separation", " 5"},
      {"--audio-device="},
      {"--list-audio-devices=yes"},
      {"--size", "319x200"},
      {"--size", "640"},
      {"--size", "640x-1"},
      {"--size", "x480"},
      {"--size", "99999x480"},
      {"--scaler", "bilinear"},
      {"--scaler="},
      {"--window=1"},
      // A video's name says its format; --fps picks frames of a video.
      {"--record-video", "show.avi"},
      {"--record-video", "mp4"},
      {"--record-video", ".mp4"},
      {"--record-video", "a.mp4", "--fps", "9"},
      {"--record-video", "a.mp4", "--fps", "121"},
      {"--record-video", "a.mp4", "--fps", "+60"},
      {"--record-video", "a.mp4", "--fps", "60x"},
      {"--fps", "60"},
      {"--video-scale", "3"},
      {"--video-scale", "1"},
      {"--video-scale", "8"},
      {"--video-scale", "04"},
      {"--video-scale", "2x"},
      {"--video-scale="},
      {"--pictures-dir="},
      {"--videos-dir", ""},
      {"--print-config=yes"},
  };
  for (const auto& c : cases) {
    Parsed p = Parse(c);
    EXPECT_FALSE(p.run) << c[0];
    EXPECT_EQ(p.exitCode, 2) << c[0];
  }
}

// A headless run's options in a window run would be ignored: the one line
// names the first of them.
TEST(HostOptions, HeadlessOptionsWithoutHeadlessAreRefusedInOneLine) {
  const struct {
    std::vector<std::string> args;
    const char* line;
  } cases[] = {
      {{"--keys", "n,x"}, "quordemo: --keys goes with --headless (try --help)\n"},
      {{"--fullscreen", "--no-sound-device", "--keys=y"},
       "quordemo: --no-sound-device goes with --headless (try --help)\n"},
      {{"--realtime"}, "quordemo: --realtime goes with --headless (try --help)\n"},
  };
  for (const auto& c : cases) {
    Parsed p = Parse(c.args);
    EXPECT_FALSE(p.run) << c.args[0];
    EXPECT_EQ(p.exitCode, 2) << c.args[0];
    EXPECT_EQ(p.err, c.line);
  }
  // After --headless, or before it, they run.
  EXPECT_TRUE(Parse({"--keys", "n,x", "--no-sound-device", "--headless"}).run);
}

TEST(HostOptions, HelpAndVersionEndAtOnceWithCode0) {
  for (const char* arg : {"--help", "-h", "--version"}) {
    Parsed p = Parse({arg, "--frobnicate"});
    EXPECT_FALSE(p.run) << arg;
    EXPECT_EQ(p.exitCode, 0) << arg;
  }
}

// Every row's help is in the --help text, its words in order, in the column
// beside the names, and no line is wider than 80 columns.
TEST(HostOptions, HelpCarriesEveryRowWithinEightyColumns) {
  std::istringstream in(host::UsageText());
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    EXPECT_LE(line.size(), 80u) << line;
    lines.push_back(line);
  }
  for (const host::OptionRow& row : host::OptionTable()) {
    std::string head = std::string("  ") + row.name + (row.argument ? std::string(" ") : "") +
                       (row.argument ? row.argument : "");
    size_t i = 0;
    while (i < lines.size() && lines[i] != head && lines[i].rfind(head + " ", 0) != 0) i++;
    ASSERT_LT(i, lines.size()) << head;
    std::string text = lines[i].substr(head.size());
    while (i + 1 < lines.size() && lines[i + 1].rfind(std::string(24, ' '), 0) == 0) {
      text += " " + lines[++i].substr(24);
    }
    std::istringstream words(text);
    std::string joined, w;
    while (words >> w) joined += (joined.empty() ? "" : " ") + w;
    EXPECT_EQ(joined, row.help) << head;
  }
}

}  // namespace
