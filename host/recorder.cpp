#include "host/recorder.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "host/png_writer.h"

namespace host {

Recorder::Recorder(const host::HostOptions& options)
    : framesDir_(options.recordFramesDir), audioFile_(options.recordAudioFile) {
  // The frames directory and the files were made before the show.
  if (!options.recordVideoFile.empty()) video_.Open(options.recordVideoFile);
}

void Recorder::Frame(const pc::Snapshot& snap) {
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
  // The video keeps one frame per retrace; text mode shows as black.
  static const uint8_t kBlack[pc::kFrameBytes] = {};
  video_.Frame(graphics ? snap.frame : kBlack, snap.dac);
}

void Recorder::OpenAudio(const pc::SoundFormat& format) {
  if (!RecordsAudio()) return;
  audioOpened_ = true;
  wav_.Open(audioFile_, format.rate, format.channels, format.bits);
}

void Recorder::Close() {
  // A run without a sound card records silence: a WAV without samples.
  if (RecordsAudio() && !audioOpened_) OpenAudio({22050, 1, 8, 0});
  wav_.Close();
  video_.Close();
}

}  // namespace host
