// What the host options ask to be kept of a run: a PNG per retrace of what
// the viewer sees, the sound card's output as WAV, and a video with sound
// through ffmpeg. The WAV and the video's sound are on one timeline with the
// pictures, from retrace 0. Both the headless and the interactive host
// record through it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "host/options.h"
#include "host/record/sound_timeline.h"
#include "host/record/video_recorder.h"
#include "host/record/wav_recording.h"
#include "host/render/text_render.h"
#include "platform/host.h"

namespace host {

// Ends a capture of the window's keys: its file written (a failure told),
// or, when it was stopped before its first frame, no file and nothing told.
// Answers whether the file is there, whole.
bool FinishCapture(VideoRecorder& video);

class Recorder {
 public:
  explicit Recorder(const host::HostOptions& options);
  ~Recorder() { Close(); }

  // Every retrace as it begins.
  void Frame(const pc::Snapshot& snap);
  // The text page after a console operation: its cursor, and the picture
  // the end of a recording holds.
  void TextChanged(const pc::TextView& view);

  bool RecordsAudio() const { return wav_.IsOpen() || video_.IsOpen(); }
  void OpenAudio(const pc::SoundFormat& format, uint32_t retrace);
  // PCM as the card played it; from whichever thread plays it.
  void Audio(const uint8_t* data, size_t bytes);
  void CloseAudio();

  // The window's captures, started and stopped by its keys at the retrace
  // now begun: a WAV or a video with sound into `dir`, named
  // quordemo-NNNN.wav or .mp4. Start answers the file's name (empty after
  // telling why it could not). The caller holds the sound device's lock;
  // a stopped capture is handed back to be finished without it.
  std::string StartSoundCapture(const std::string& dir);
  std::string StartVideoCapture(const std::string& dir);
  std::unique_ptr<WavRecording> StopSoundCapture() { return std::move(soundCapture_); }
  std::unique_ptr<VideoRecorder> StopVideoCapture() { return std::move(videoCapture_); }
  bool CapturesSound() const { return soundCapture_ != nullptr; }
  bool CapturesVideo() const { return videoCapture_ != nullptr; }
  uint32_t NextRetrace() const { return next_; }

  void Close();

 private:
  std::string framesDir_;
  int videoScale_;
  WavRecording wav_;
  VideoRecorder video_;
  std::unique_ptr<WavRecording> soundCapture_;
  std::unique_ptr<VideoRecorder> videoCapture_;
  bool cardOpen_ = false;
  pc::SoundFormat card_{};
  render::TextCursor cursor_;
  uint32_t next_ = 0;  // the retrace after the last recorded
  int mode_ = pc::kTextMode;
  uint8_t text_[pc::kTextPageBytes] = {};
  uint8_t dac_[pc::kDacBytes] = {};
};

}  // namespace host
