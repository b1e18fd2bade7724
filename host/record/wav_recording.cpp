/*
 * Passes a SoundTimeline's stream to a WavWriter; the file is opened only in Begin, when the first
 * card opens or at Close.
 */
#include "host/record/wav_recording.h"

namespace host {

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
  // Finish may still call Begin and Write, so the writer closes after it.
  timeline_.Finish(retrace);
  wav_.Close();
  return !failed_;
}

}  // namespace host
