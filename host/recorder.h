// What the host options ask to be kept of a run: a PNG per retrace of what
// the viewer sees, a video through ffmpeg, and the sound card's output as WAV.
// Both the headless and the interactive host record through it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/options.h"
#include "host/video_recorder.h"
#include "host/wav_writer.h"
#include "platform/host.h"

namespace host {

class Recorder {
 public:
  explicit Recorder(const host::HostOptions& options);
  ~Recorder() { Close(); }

  // One retrace's picture (mode 13h frames; the video shows text mode black).
  void Frame(const pc::Snapshot& snap);

  bool RecordsAudio() const { return !audioFile_.empty(); }
  void OpenAudio(const pc::SoundFormat& format);
  // PCM as the card played it; from whichever thread plays it.
  void Audio(const uint8_t* data, size_t bytes) { wav_.Write(data, bytes); }
  void CloseAudio() { wav_.Close(); }

  void Close();

 private:
  std::string framesDir_, audioFile_;
  bool audioOpened_ = false;
  WavWriter wav_;
  VideoRecorder video_;
};

}  // namespace host
