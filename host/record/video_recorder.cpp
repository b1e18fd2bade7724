#include "host/record/video_recorder.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "host/clock.h"
#include "host/record/outputs.h"
#include "host/render/frame_rgb.h"
#include "platform/files.h"

namespace host {
namespace {

// The retrace rate as ffmpeg reads a frame rate: 25175000 / 359200 in
// lowest terms.
std::string RetraceRate() {
  int64_t common = std::gcd(pc::kDotClockHz, pc::kDotsPerRetrace);
  return std::to_string(pc::kDotClockHz / common) + "/" +
         std::to_string(pc::kDotsPerRetrace / common);
}

void Put16(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; i++) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// A BMP header for a top-down picture of `bits` per pixel (8 with its
// palette following, or 24); the pixels follow at the answered offset.
size_t BmpHeader(std::vector<uint8_t>& bmp, int width, int height, int bits) {
  size_t palette = bits == 8 ? 1024 : 0;
  size_t offset = 54 + palette;
  size_t pixels = static_cast<size_t>(width) * height * bits / 8;
  bmp.assign(offset + pixels, 0);
  uint8_t* h = bmp.data();
  h[0] = 'B', h[1] = 'M';
  Put32(h + 2, static_cast<uint32_t>(bmp.size()));
  Put32(h + 10, static_cast<uint32_t>(offset));
  Put32(h + 14, 40);
  Put32(h + 18, static_cast<uint32_t>(width));
  Put32(h + 22, static_cast<uint32_t>(-height));  // rows top to bottom
  Put16(h + 26, 1);
  Put16(h + 28, static_cast<uint32_t>(bits));
  Put32(h + 34, static_cast<uint32_t>(pixels));
  if (bits == 8) Put32(h + 46, 256);
  return offset;
}

}  // namespace

VideoRecorder::~VideoRecorder() {
  if (IsOpen()) Close();
}

void VideoRecorder::Fail(const std::string& why) {
  if (failure_.empty()) failure_ = why;
}

bool VideoRecorder::Open(const std::string& path, int fps, int scale, uint32_t retrace,
                         bool progress) {
  failure_.clear();
  lost_ = false;
  format_ = VideoFormatFor(path);
  if (!format_) {
    failure_ = "the name ends in none of .mp4, .mkv, .webm";
    return false;
  }
  if (!IsVideoScale(scale)) {
    failure_ = "the picture's scale is " + std::to_string(scale) + ", not 2 or 4";
    format_ = nullptr;
    return false;
  }
  path_ = path;
  fps_ = fps;
  first_ = next_ = retrace;
  dir_ = files::MakeScratchDirectory("quordemo-video");
  if (dir_.empty()) {
    failure_ = std::string("cannot make a scratch directory: ") + std::strerror(errno);
    format_ = nullptr;
    return false;
  }
  // Frames at the retrace rate, each in its own size (BMP: the frame with
  // its palette, or the 640x400 text page); picked for --fps, then scaled by
  // whole pixels: 320x200 by `scale`, the text page by half of it.
  std::string filters = fps_ > 0 ? "fps=" + std::to_string(fps_) + "," : "";
  if (format_->lossless) filters += "format=bgr24,";
  // The encoder's pixel format named after the scaling, or the scaler keeps
  // the frame's palette and dithers at the full size, many times slower.
  // Pixels 5/6 as wide as high make the 8:5 picture 4:3.
  filters += "scale=" + std::to_string(pc::kScreenWidth * scale) + ":" +
             std::to_string(pc::kScreenHeight * scale) +
             ":flags=neighbor,format=" + format_->pixels + ",setsar=5/6";
  std::vector<std::string> args = {"-f",     "bmp_pipe", "-framerate", RetraceRate(), "-i",
                                   "pipe:0", "-vf",      filters,      "-threads",    "2"};
  for (const char* const* a = format_->video; *a; a++) args.push_back(*a);
  args.push_back(dir_ + "/picture" + format_->extension);
  if (!picture_.Start(args, dir_ + "/picture.log", true)) {
    failure_ = picture_.Failure();
    RemoveScratch();
    format_ = nullptr;
    return false;
  }
  // The file was made before the show, kept as it was until the encoder
  // runs; the last ffmpeg writes it anew.
  if (FILE* made = OpenOutput(path)) std::fclose(made);
  sound_.Start(retrace, this);
  progress_ = progress && files::IsTerminal(2);
  startedUs_ = MonotonicUs();
  return true;
}

void VideoRecorder::Frame(const pc::Snapshot& snap, const render::TextCursor& cursor) {
  if (!IsOpen() || snap.retrace < next_) return;
  if (snap.mode == pc::kGraphicsMode) {
    WriteGraphics(snap);
  } else {
    WriteText(snap, cursor);
  }
  // The picture stands for the retraces that were not shown before it too:
  // retrace 0 (the first shown is 1) and a stall on the real clock. So the
  // video keeps the timeline.
  for (; next_ <= snap.retrace; next_++) {
    if (!picture_.Write(shown_->data(), shown_->size())) {
      lost_ = true;
      break;
    }
  }
  next_ = snap.retrace + 1;
  if (progress_) Progress("recording", false);
}

void VideoRecorder::WriteGraphics(const pc::Snapshot& snap) {
  size_t at = BmpHeader(bmp_, pc::kScreenWidth, pc::kScreenHeight, 8);
  uint8_t* palette = bmp_.data() + 54;
  for (int i = 0; i < 256; i++) {
    palette[i * 4 + 0] = render::Dac8(snap.dac[i * 3 + 2]);
    palette[i * 4 + 1] = render::Dac8(snap.dac[i * 3 + 1]);
    palette[i * 4 + 2] = render::Dac8(snap.dac[i * 3 + 0]);
  }
  std::memcpy(bmp_.data() + at, snap.frame, pc::kFrameBytes);
  shown_ = &bmp_;
}

void VideoRecorder::WriteText(const pc::Snapshot& snap, const render::TextCursor& cursor) {
  render::TextScreen screen{snap.text, snap.dac, snap.retrace, cursor};
  screen.cursor.shown = cursor.shown && render::CursorShown(snap.retrace);
  // The page, the colours and what blinks decide the picture.
  std::vector<uint8_t> key(snap.text, snap.text + render::kTextPageBytes);
  key.insert(key.end(), snap.dac, snap.dac + pc::kDacBytes);
  key.push_back(render::BlinkShown(snap.retrace));
  key.push_back(screen.cursor.shown);
  key.push_back(static_cast<uint8_t>(cursor.row));
  key.push_back(static_cast<uint8_t>(cursor.column));
  if (key != textKey_ || textBmp_.empty()) {
    // 8-dot cells: 640x400 is the frame's 320x200 doubled, so the page
    // takes whole pixels of the video's picture like the frame does.
    static std::vector<uint8_t> rgba(static_cast<size_t>(render::kNarrowTextWidth) *
                                     render::kTextHeight * 4);
    render::RenderText(screen, rgba.data(), render::kNarrowCellWidth);
    // The page shows no more than its 16 colours: as a frame with a palette
    // of those, a third of the bytes of RGB through the pipe.
    size_t at = BmpHeader(textBmp_, render::kNarrowTextWidth, render::kTextHeight, 8);
    uint8_t* palette = textBmp_.data() + 54;
    uint8_t* pixel = textBmp_.data() + at;
    uint32_t colours[256];
    int used = 0, last = 0;
    for (size_t i = 0; i < rgba.size(); i += 4) {
      uint32_t c = rgba[i] | rgba[i + 1] << 8 | rgba[i + 2] << 16;
      if (used == 0 || colours[last] != c) {
        last = 0;
        while (last < used && colours[last] != c) last++;
        if (last == used && used == 256) {
          last = 0;  // never: the renderer draws 16 colours at most
        } else if (last == used) {
          colours[used++] = c;
          palette[last * 4 + 0] = rgba[i + 2];
          palette[last * 4 + 1] = rgba[i + 1];
          palette[last * 4 + 2] = rgba[i];
        }
      }
      *pixel++ = static_cast<uint8_t>(last);
    }
    textKey_ = std::move(key);
  }
  shown_ = &textBmp_;
}

void VideoRecorder::Begin(const pc::SoundFormat& format) {
  if (!IsOpen()) return;
  std::vector<std::string> args = {
      "-f",  format.bits == 8 ? "u8" : "s16le", "-ar", std::to_string(format.rate),
      "-ac", std::to_string(format.channels),   "-i",  "pipe:0"};
  for (const char* const* a = format_->audio; *a; a++) args.push_back(*a);
  args.push_back(dir_ + "/sound" + format_->extension);
  if (!soundChild_.Start(args, dir_ + "/sound.log", true)) Fail(soundChild_.Failure());
}

void VideoRecorder::Write(const uint8_t* pcm, size_t bytes) {
  if (soundChild_.Running() && !soundChild_.Write(pcm, bytes)) lost_ = true;
}

bool VideoRecorder::Close() {
  if (!IsOpen()) return failure_.empty();
  sound_.Finish(next_);
  if (progress_) Progress("finishing", false);
  bool pictureOk = picture_.Finish();
  bool soundOk = soundChild_.Finish();
  // How ffmpeg ended says more than a pipe it stopped reading.
  if (!pictureOk) Fail(picture_.Failure());
  if (!soundOk) Fail(soundChild_.Failure());
  if (lost_) Fail("ffmpeg stopped reading");
  if (failure_.empty()) {
    if (progress_) Progress("writing", false);
    FfmpegChild mux;
    std::vector<std::string> args = {"-y",
                                     "-i",
                                     dir_ + "/picture" + format_->extension,
                                     "-i",
                                     dir_ + "/sound" + format_->extension,
                                     "-map",
                                     "0:v:0",
                                     "-map",
                                     "1:a:0",
                                     "-c",
                                     "copy"};
    if (std::strcmp(format_->extension, ".mp4") == 0) {
      args.push_back("-movflags");
      args.push_back("+faststart");
    }
    args.push_back(FfmpegPathArgument(path_));
    if (!mux.Start(args, dir_ + "/mux.log", false) || !mux.Finish()) Fail(mux.Failure());
  }
  if (progress_) Progress("done", true);
  RemoveScratch();
  format_ = nullptr;
  return failure_.empty();
}

void VideoRecorder::Abandon() {
  if (!IsOpen()) return;
  // Without a frame the encoders end with a complaint nobody needs.
  picture_.Finish();
  soundChild_.Finish();
  RemoveScratch();
  files::Remove(path_);
  failure_.clear();
  format_ = nullptr;
}

void VideoRecorder::Progress(const char* phase, bool last) {
  int64_t now = MonotonicUs();
  if (!last && now - shownUs_ < 250000 && std::strcmp(phase, "recording") == 0) return;
  shownUs_ = now;
  double elapsed = static_cast<double>(now - startedUs_) / 1e6;
  double shown = static_cast<double>(next_ - first_) / pc::kRetraceHz;
  double speed = elapsed > 0 ? shown / elapsed : 0.0;
  char numbers[160];
  std::snprintf(numbers, sizeof numbers,
                ": retrace %u, %.1f s of show, %s, %.1f s, %.1fx real time", next_, shown, phase,
                elapsed, speed);
  std::string line = "\rquordemo: " + path_ + numbers;
  // While the retrace the show is known to reach lies ahead: how long it
  // takes to get there at this speed.
  if (std::strcmp(phase, "recording") == 0 && expectedEnd_ > next_ && speed > 0) {
    double left = (expectedEnd_ - next_) / pc::kRetraceHz / speed;
    std::snprintf(numbers, sizeof numbers, ", about %.0f s to retrace %u", left, expectedEnd_);
    line += numbers;
  }
  line += "\033[K";
  files::Print(stderr, "%s%s", line.c_str(), last ? "\n" : "");
}

void VideoRecorder::RemoveScratch() {
  if (dir_.empty()) return;
  // The name as UTF-8 (a plain string would be read in Windows' ANSI code
  // page); the directory is ours, made of a name that came from the system.
  std::error_code ignored;
  std::filesystem::remove_all(std::u8string(dir_.begin(), dir_.end()), ignored);
  dir_.clear();
}

}  // namespace host
