#include "host/recorder.h"

#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "host/png_writer.h"

namespace host {

Recorder::Recorder(const host::HostOptions& options)
    : framesDir_(options.recordFramesDir), audioFile_(options.recordAudioFile) {
  if (!framesDir_.empty()) mkdir(framesDir_.c_str(), 0777);
  if (!options.recordVideoFile.empty()) video_.Open(options.recordVideoFile);
}

void Recorder::Frame(const pc::Snapshot& snap) {
  bool graphics = snap.mode == pc::kGraphicsMode;
  if (!framesDir_.empty() && graphics) {
    char name[32];
    std::snprintf(name, sizeof name, "/%06u.png", snap.retrace);
    WriteFramePng(framesDir_ + name, snap.frame, snap.dac);
  }
  // The video keeps one frame per retrace; text mode shows as black.
  static const uint8_t kBlack[pc::kFrameBytes] = {};
  video_.Frame(graphics ? snap.frame : kBlack, snap.dac);
}

void Recorder::OpenAudio(const pc::SoundFormat& format) {
  if (RecordsAudio()) wav_.Open(audioFile_, format.rate, format.channels, format.bits);
}

void Recorder::Close() {
  wav_.Close();
  video_.Close();
}

}  // namespace host
