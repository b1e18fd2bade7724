// The sound card's output as a WAV file on the retrace clock: silence from
// the retrace it opens at until a card plays, then the card's PCM. Every
// host's sound recording goes through it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "host/record/sound_timeline.h"
#include "host/record/wav_writer.h"
#include "platform/host.h"

namespace host {

// The sound card's output into a WAV file, through a timeline.
class WavRecording final : public SoundSink {
 public:
  bool Open(const std::string& path, uint32_t retrace);
  bool IsOpen() const { return timeline_.Started(); }
  SoundTimeline& Sound() { return timeline_; }
  // Silence up to the retrace it ends at; answers false when the file is not
  // whole.
  bool Close(uint32_t retrace);
  const std::string& Path() const { return path_; }

  void Begin(const pc::SoundFormat& format) override;
  void Write(const uint8_t* pcm, size_t bytes) override { wav_.Write(pcm, bytes); }

 private:
  std::string path_;
  SoundTimeline timeline_;
  WavWriter wav_;
  bool failed_ = false;
};

}  // namespace host
