#include "host/recorder.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "host/png_writer.h"

namespace host {
namespace {

// The end screen stays on the console after the program ends: a video that
// ends in text mode holds its last page this long.
constexpr uint32_t kEndHoldRetraces = 210;  // 3 s

}  // namespace

bool WavRecording::Open(const std::string& path, uint32_t retrace) {
  path_ = path;
  failed_ = false;
  timeline_.Start(retrace, this);
  return true;
}

void WavRecording::Begin(const pc::SoundFormat& format) {
  // The writer tells its own failures.
  failed_ = !wav_.Open(path_, format.rate, format.channels, format.bits);
}

bool WavRecording::Close(uint32_t retrace) {
  if (!IsOpen()) return !failed_;
  timeline_.Finish(retrace);
  wav_.Close();
  return !failed_;
}

Recorder::Recorder(const host::HostOptions& options) : framesDir_(options.recordFramesDir) {
  // The frames directory and the files were made before the show.
  if (!options.recordAudioFile.empty()) wav_.Open(options.recordAudioFile, 0);
  if (!options.recordVideoFile.empty() &&
      // The window's terminal shows the dialog: no progress line there.
      !video_.Open(options.recordVideoFile, options.videoFps, 0, options.headless)) {
    pc::OutputFailed(options.recordVideoFile.c_str(), video_.Failure().c_str());
  }
}

void Recorder::Frame(const pc::Snapshot& snap) {
  if (snap.retrace < next_) return;
  next_ = snap.retrace + 1;
  mode_ = snap.mode;
  bool graphics = snap.mode == pc::kGraphicsMode;
  if (!framesDir_.empty() && graphics) {
    char name[32];
    std::snprintf(name, sizeof name, "/%06u.png", snap.retrace);
    errno = 0;
    if (!WriteFramePng(framesDir_ + name, snap.frame, snap.dac)) {
      // The frames end with the first that cannot be written.
      pc::OutputFailed((framesDir_ + name).c_str(), errno ? std::strerror(errno) : "write failed");
      framesDir_.clear();
    }
  }
  video_.Frame(snap, cursor_);
}

void Recorder::TextChanged(const pc::TextView& view) {
  mode_ = pc::kTextMode;
  cursor_.row = view.cursorRow;
  cursor_.column = view.cursorCol;
  cursor_.shown = true;
  std::memcpy(text_, view.cells, sizeof text_);
  std::memcpy(dac_, view.dac, sizeof dac_);
}

void Recorder::OpenAudio(const pc::SoundFormat& format, uint32_t retrace) {
  if (wav_.IsOpen()) wav_.Sound().CardOpened(format, retrace);
  if (video_.IsOpen()) video_.Sound().CardOpened(format, retrace);
}

void Recorder::Audio(const uint8_t* data, size_t bytes) {
  if (wav_.IsOpen()) wav_.Sound().Card(data, bytes);
  if (video_.IsOpen()) video_.Sound().Card(data, bytes);
}

void Recorder::CloseAudio() {
  if (wav_.IsOpen()) wav_.Sound().CardClosed();
  if (video_.IsOpen()) video_.Sound().CardClosed();
}

void Recorder::Close() {
  wav_.Close(next_);
  if (!video_.IsOpen()) return;
  if (mode_ == pc::kTextMode) {
    for (uint32_t i = 0; i < kEndHoldRetraces; i++) {
      pc::Snapshot held{pc::kTextMode, nullptr, text_, dac_, next_ + i, 0};
      video_.Frame(held, cursor_);
    }
  }
  if (!video_.Close()) pc::OutputFailed(video_.Path().c_str(), video_.Failure().c_str());
}

}  // namespace host
