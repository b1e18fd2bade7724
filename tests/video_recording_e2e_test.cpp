// Videos of short headless runs, read back with ffprobe and ffmpeg: the
// picture and the card's sound on one timeline from retrace 0, the format
// by the file's name, each frame pixel a block of 2x2 (or 4x4) shown at 4:3,
// frames picked for --fps, text mode drawn, and ffmpeg's failures told.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <string>

#include "host/render/text_render.h"
#include "platform/bios.h"
#include "tests/support/child_process.h"
#include "tests/support/png_reader.h"
#include "tests/support/pty.h"

namespace {

constexpr double kRetraceHz = 25175000.0 / (800.0 * 449.0);
// Y, a Sound Blaster Pro at $220, IRQ 7, DMA 5 (21,739 Hz stereo 8-bit), any
// key for the advice; a Ctrl-Break in the loading screen ends the run.
const char* kMusicRun = "y,y,2,$,2,2,0,enter,7,5,x,@300:ctrl-break";
constexpr int kCardRate = 21739;

bool HaveFfmpeg() {
  return access("/usr/bin/ffmpeg", X_OK) == 0 && access("/usr/bin/ffprobe", X_OK) == 0;
}

// ffprobe's key=value lines of the streams, as "0.codec_name" -> "h264".
std::map<std::string, std::string> Probe(const std::string& file) {
  ProgramRun run = RunProgram("/usr/bin/ffprobe",
                              {"-v", "error", "-count_frames", "-show_entries",
                               std::string("stream=index,codec_name,width,height,pix_fmt,") +
                                   "sample_aspect_ratio,display_aspect_ratio,r_frame_rate," +
                                   "nb_read_frames,sample_rate,channels,duration",
                               "-of", "flat=s=.", file},
                              "/");
  std::map<std::string, std::string> fields;
  std::istringstream in(run.out);
  for (std::string line; std::getline(in, line);) {
    // streams.stream.0.codec_name="h264"
    size_t eq = line.find('=');
    if (line.rfind("streams.stream.", 0) != 0 || eq == std::string::npos) continue;
    std::string value = line.substr(eq + 1);
    if (value.size() >= 2 && value.front() == '"') value = value.substr(1, value.size() - 2);
    fields[line.substr(15, eq - 15)] = value;
  }
  return fields;
}

// The decoded sound of a file as 8-bit unsigned stereo at the card's rate.
std::string DecodedSound(const std::string& file, const std::string& raw) {
  RunProgram("/usr/bin/ffmpeg",
             {"-v", "error", "-y", "-i", file, "-map", "0:a", "-f", "u8", "-ac", "2", "-ar",
              std::to_string(kCardRate), raw},
             "/");
  return ReadFileText(raw);
}

// The retrace of the first trace line that sets a volume above 0.
uint32_t FirstAudibleRetrace(const std::string& trace) {
  for (const std::string& line : ReadLines(trace)) {
    size_t at = line.find(" music SetMasterVolume ");
    if (at != std::string::npos && std::stoi(line.substr(at + 23)) > 0)
      return static_cast<uint32_t>(std::stoul(line));
  }
  return 0;
}

// "4:3" as a number.
double Ratio(const std::string& ratio) {
  size_t colon = ratio.find(':');
  if (colon == std::string::npos) return 0;
  return std::stod(ratio.substr(0, colon)) / std::stod(ratio.substr(colon + 1));
}

// Frame n of a video as 8-bit RGB.
std::string DecodedFrame(const std::string& file, int n, const std::string& raw) {
  RunProgram("/usr/bin/ffmpeg",
             {"-v", "error", "-y", "-i", file, "-vf", "select=eq(n\\," + std::to_string(n) + ")",
              "-frames:v", "1", "-pix_fmt", "rgb24", "-f", "rawvideo", raw},
             "/");
  return ReadFileText(raw);
}

uint32_t LastRetrace(const std::string& frameLog) {
  std::vector<std::string> lines = ReadLines(frameLog);
  return lines.empty() ? 0 : static_cast<uint32_t>(std::stoul(lines.back()));
}

TEST(VideoRecording, SoundAndPictureShareTheRetraceClockFromRetraceZero) {
  if (!HaveFfmpeg()) GTEST_SKIP() << "no ffmpeg";
  ScratchDir dir;
  std::filesystem::copy_file(std::string(QUOR_SOURCE_DIR) + "/data/Quordemo.mod",
                             dir / "Quordemo.mod");
  ProgramRun run = RunProgram(
      PackedProgram(),
      {"--headless", "--keys", kMusicRun, "--record-video", dir / "show.mkv", "--record-audio",
       dir / "show.wav", "--trace", dir / "trace", "--frame-log", dir / "log"},
      dir.path.string());
  ASSERT_EQ(run.exitCode, 255) << run.err;
  uint32_t last = LastRetrace(dir / "log");
  ASSERT_GT(last, 290u);
  // A frame for every retrace from 0 to the last, and sound to its end.
  std::map<std::string, std::string> p = Probe(dir / "show.mkv");
  EXPECT_EQ(std::stoul(p["0.nb_read_frames"]), last + 1);
  std::string sound = DecodedSound(dir / "show.mkv", dir / "show.raw");
  double seconds = (last + 1) / kRetraceHz;
  EXPECT_NEAR(static_cast<double>(sound.size()) / 2, seconds * kCardRate, 1.0);
  // The music fades in from volume 0: the first sound that is not silence
  // comes with the first audible volume, within one tick of the player
  // (20 ms), not when the card opened.
  uint32_t audible = FirstAudibleRetrace(dir / "trace");
  ASSERT_GT(audible, 100u);
  size_t first = sound.find_first_not_of('\x80');
  ASSERT_NE(first, std::string::npos);
  // (Sample frames of two bytes.)
  double onset = static_cast<double>(first - first % 2) / 2 / kCardRate;
  EXPECT_GE(onset, audible / kRetraceHz);
  EXPECT_LT(onset, audible / kRetraceHz + 0.025);
  // The WAV is the same stream: FLAC keeps it exact.
  std::string wav = ReadFileText(dir / "show.wav");
  ASSERT_GT(wav.size(), 44u);
  EXPECT_EQ(wav.substr(44), sound);
}

TEST(VideoRecording, TheNameSaysTheFormat) {
  if (!HaveFfmpeg()) GTEST_SKIP() << "no ffmpeg";
  struct Case {
    const char* name;
    const char* video;
    const char* audio;
    // WebM gives the shown size in whole pixels: 533x400, not quite 4:3.
    bool exactAspect;
  };
  for (const Case& c :
       {Case{"show.mp4", "h264", "aac", true}, Case{"SHOW.WEBM", "vp9", "opus", false},
        Case{"show.mkv", "h264", "flac", true}}) {
    ScratchDir dir;
    ProgramRun run = RunProgram(PackedProgram(),
                                {"--headless", "--keys", "@10:n,@20:x,@150:ctrl-break",
                                 "--record-video", dir / c.name, "--frame-log", dir / "log"},
                                dir.path.string());
    ASSERT_EQ(run.exitCode, 255) << c.name << run.err;
    std::map<std::string, std::string> p = Probe(dir / c.name);
    EXPECT_EQ(p["0.codec_name"], c.video) << c.name;
    EXPECT_EQ(p["1.codec_name"], c.audio) << c.name;
    // 320x200 doubled, its pixels 5/6 as wide as high: a player shows it at
    // 4:3, as the monitor did.
    EXPECT_EQ(p["0.width"], "640") << c.name;
    EXPECT_EQ(p["0.height"], "400") << c.name;
    if (c.exactAspect) {
      EXPECT_EQ(p["0.sample_aspect_ratio"], "5:6") << c.name;
      EXPECT_EQ(p["0.display_aspect_ratio"], "4:3") << c.name;
    } else {
      EXPECT_NEAR(Ratio(p["0.display_aspect_ratio"]), 4.0 / 3, 1.0 / 400) << c.name;
    }
    // No sound card: silence, as long as the picture.
    uint32_t frames = LastRetrace(dir / "log") + 1;
    EXPECT_EQ(std::stoul(p["0.nb_read_frames"]), frames) << c.name;
    std::string sound = DecodedSound(dir / c.name, dir / "sound.raw");
    EXPECT_NEAR(sound.size() / 2.0 / kCardRate, frames / kRetraceHz, 0.03) << c.name;
  }
}

TEST(VideoRecording, FpsPicksFramesAtItsRate) {
  if (!HaveFfmpeg()) GTEST_SKIP() << "no ffmpeg";
  ScratchDir dir;
  ProgramRun run =
      RunProgram(PackedProgram(),
                 {"--headless", "--keys", "@10:n,@20:x,@300:ctrl-break", "--record-video",
                  dir / "show.mp4", "--fps", "60", "--frame-log", dir / "log"},
                 dir.path.string());
  ASSERT_EQ(run.exitCode, 255) << run.err;
  std::map<std::string, std::string> p = Probe(dir / "show.mp4");
  EXPECT_EQ(p["0.r_frame_rate"], "60/1");
  double seconds = (LastRetrace(dir / "log") + 1) / kRetraceHz;
  EXPECT_NEAR(std::stod(p["0.nb_read_frames"]), seconds * 60, 1.0);
}

TEST(VideoRecording, LosslessFramesAreTheShownFrameInBlocksOfWholePixels) {
  if (!HaveFfmpeg()) GTEST_SKIP() << "no ffmpeg";
  for (int scale : {2, 4}) {
    SCOPED_TRACE("--video-scale " + std::to_string(scale));
    ScratchDir dir;
    std::vector<std::string> args = {
        "--headless",     "--keys",         "@10:n,@20:x,@200:ctrl-break",
        "--record-video", dir / "show.mkv", "--record-frames",
        dir / "frames"};
    if (scale != 2) args.insert(args.end(), {"--video-scale", std::to_string(scale)});
    ProgramRun run = RunProgram(PackedProgram(), args, dir.path.string());
    ASSERT_EQ(run.exitCode, 255) << run.err;
    const int width = 320 * scale, height = 200 * scale;
    std::map<std::string, std::string> p = Probe(dir / "show.mkv");
    EXPECT_EQ(p["0.width"], std::to_string(width));
    EXPECT_EQ(p["0.height"], std::to_string(height));
    EXPECT_EQ(p["0.sample_aspect_ratio"], "5:6");
    EXPECT_EQ(p["0.display_aspect_ratio"], "4:3");
    // Frame 150 of the video is retrace 150: each pixel of its PNG a block
    // of scale x scale, the colours exact.
    std::vector<uint8_t> png;
    int pw = 0, ph = 0;
    ASSERT_TRUE(ReadPng(dir / "frames/000150.png", png, pw, ph));
    ASSERT_EQ(pw, 320);
    ASSERT_EQ(ph, 200);
    std::string video = DecodedFrame(dir / "show.mkv", 150, dir / "video.rgb");
    ASSERT_EQ(video.size(), static_cast<size_t>(width) * height * 3);
    int differ = 0;
    for (int y = 0; y < height; y++) {
      for (int x = 0; x < width; x++) {
        for (int c = 0; c < 3; c++) {
          differ += static_cast<uint8_t>(video[(static_cast<size_t>(y) * width + x) * 3 + c]) !=
                    png[(static_cast<size_t>(y / scale) * 320 + x / scale) * 3 + c];
        }
      }
    }
    EXPECT_EQ(differ, 0);
  }
}

TEST(VideoRecording, TextModeIsDrawnAndTheLastPageHeld) {
  if (!HaveFfmpeg()) GTEST_SKIP() << "no ffmpeg";
  ScratchDir dir;
  // The run ends in the dialog, in text mode.
  ProgramRun run =
      RunProgram(PackedProgram(),
                 {"--headless", "--keys", "@30:ctrl-break", "--record-video", dir / "dialog.mkv",
                  "--frame-log", dir / "log", "--dump-text", dir / "page"},
                 dir.path.string());
  ASSERT_EQ(run.exitCode, 255) << run.err;
  uint32_t frames = LastRetrace(dir / "log") + 1;
  std::map<std::string, std::string> p = Probe(dir / "dialog.mkv");
  // The page stays as the console keeps it: three seconds more.
  EXPECT_EQ(std::stoul(p["0.nb_read_frames"]), frames + 210);
  // The page drawn with 8-dot cells is 640x400: the video's picture.
  EXPECT_EQ(p["0.width"], "640");
  EXPECT_EQ(p["0.height"], "400");
  std::string rgb = DecodedFrame(dir / "dialog.mkv", 20, dir / "text.rgb");
  ASSERT_EQ(rgb.size(), 640u * 400 * 3);
  // The dialog's question in light grey (DAC 7: 42,42,42 of 63) on black.
  size_t grey = 0, black = 0;
  for (size_t i = 0; i + 2 < rgb.size(); i += 3) {
    auto r = static_cast<uint8_t>(rgb[i]), g = static_cast<uint8_t>(rgb[i + 1]),
         b = static_cast<uint8_t>(rgb[i + 2]);
    grey += r == 170 && g == 170 && b == 170;
    black += r == 0 && g == 0 && b == 0;
  }
  EXPECT_GT(grey, 1000u);
  EXPECT_GT(black, rgb.size() / 3 / 2);
  // A held frame where the cursor blinks off is the last page as the
  // renderer draws it in 8-dot cells, in the mode's colours, pixel for pixel.
  std::string page = ReadFileText(dir / "page");
  ASSERT_EQ(page.size(), 4000u);
  uint32_t held = frames;
  while (render::CursorShown(held) || !render::BlinkShown(held)) held++;
  ASSERT_LT(held, frames + 210);
  uint8_t dac[768];
  bios::DefaultPalette(bios::kTextMode, dac);
  std::vector<uint8_t> rgba(640 * 400 * 4);
  render::RenderText({reinterpret_cast<const uint8_t*>(page.data()), dac, held, {}}, rgba.data(),
                     render::kNarrowCellWidth);
  std::string want;
  for (size_t i = 0; i < rgba.size(); i += 4) want.append(rgba.begin() + i, rgba.begin() + i + 3);
  EXPECT_TRUE(DecodedFrame(dir / "dialog.mkv", static_cast<int>(held), dir / "held.rgb") == want);
}

TEST(VideoRecording, AProgressLineOnlyOnATerminal) {
  if (!HaveFfmpeg()) GTEST_SKIP() << "no ffmpeg";
  ScratchDir dir;
  Pty pty;
  std::string video = dir / "show.mp4";
  ChildSetup setup;
  setup.program = PackedProgram();
  setup.args = {"--headless", "--keys", "@10:n,@20:x,@300:ctrl-break", "--record-video", video};
  setup.cwd = dir.path.string();
  setup.err = pty.slave;
  setup.closeInChild = {pty.master};
  ScratchDir io;
  pid_t pid = StartChild(setup, io).pid;
  std::string said;
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) said += pty.Drain(50);
  said += pty.Drain(50);
  EXPECT_EQ(WEXITSTATUS(status), 255);
  // One line, written over as it goes: how many retraces, the phase, how
  // fast; finished with a newline when the file is whole.
  EXPECT_NE(said.find("\rquordemo: " + video + ": retrace "), std::string::npos) << said;
  EXPECT_NE(said.find(", recording, "), std::string::npos) << said;
  EXPECT_NE(said.find("x real time"), std::string::npos) << said;
  // The script's last key says how far the show goes at least.
  EXPECT_NE(said.find(" s to retrace 300"), std::string::npos) << said;
  EXPECT_NE(said.find(", done, "), std::string::npos) << said;
  EXPECT_EQ(said.back(), '\n');
  // Into a file: nothing.
  ProgramRun run = RunProgram(
      PackedProgram(),
      {"--headless", "--keys", "@10:n,@20:x,@100:ctrl-break", "--record-video", dir / "quiet.mp4"},
      dir.path.string());
  EXPECT_EQ(run.err.find("quordemo"), std::string::npos) << run.err;
}

TEST(VideoRecording, FfmpegFailuresAreToldWithWhatItSaid) {
  ScratchDir dir;
  std::string fake = dir / "bin";
  std::filesystem::create_directory(fake);
  std::string script = fake + "/ffmpeg";
  {
    std::ofstream out(script);
    out << "#!/bin/sh\ncat >/dev/null\necho 'Unknown encoder libx264' >&2\nexit 1\n";
  }
  chmod(script.c_str(), 0755);
  struct Case {
    std::string path;
    const char* said;
  };
  for (const Case& c : {Case{fake, "ffmpeg exited with status 1: Unknown encoder libx264"},
                        Case{dir / "empty", "the ffmpeg program cannot be started"}}) {
    ChildSetup setup;
    setup.program = PackedProgram();
    setup.args = {"--headless", "--keys", "@10:ctrl-break", "--record-video", dir / "show.mp4"};
    setup.cwd = dir.path.string();
    setup.env = std::vector<std::string>{"PATH=" + c.path};
    ScratchDir io;
    ProgramRun run = FinishProgram(StartChild(setup, io), 60);
    EXPECT_NE(run.exitCode, 0);
    EXPECT_NE(run.err.find("quordemo: cannot write " + dir / "show.mp4" + ": " + c.said),
              std::string::npos)
        << run.err;
  }
}

}  // namespace
