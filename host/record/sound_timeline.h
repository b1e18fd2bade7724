// The sound card's output as one stream on the retrace clock, from the
// retrace a recording starts at: silence while no card plays, the card's PCM
// while one does, so that sample frame s of the stream plays s / rate seconds
// after that retrace. Its format is the card's, known once a card opens; a
// recording that ends before any card opened is silence in kSilentFormat.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/host.h"

namespace host {

// The format of a recording during which no card ever played.
inline constexpr pc::SoundFormat kSilentFormat = {22050, 1, 8, 0};

// Where a timeline's stream goes: Begin once, with the format, then bytes.
class SoundSink {
 public:
  virtual ~SoundSink() = default;
  virtual void Begin(const pc::SoundFormat& format) = 0;
  virtual void Write(const uint8_t* pcm, size_t bytes) = 0;
};

class SoundTimeline {
 public:
  void Start(uint32_t retrace, SoundSink* sink);
  bool Started() const { return sink_ != nullptr; }
  // A card opens at this retrace: silence up to it, then its PCM. A card of
  // another format than the stream's adds silence only.
  void CardOpened(const pc::SoundFormat& format, uint32_t retrace);
  // What the card played, in order, from whichever thread plays it.
  void Card(const uint8_t* pcm, size_t bytes);
  void CardClosed() { cardOpen_ = false; }
  // The stream ends with the beginning of this retrace: silence up to it.
  void Finish(uint32_t retrace);

  // Sample frames written so far.
  int64_t Frames() const { return frames_; }

 private:
  void Begin(const pc::SoundFormat& format);
  void SilenceUntil(uint32_t retrace);
  int FrameBytes() const { return format_.channels * format_.bits / 8; }

  SoundSink* sink_ = nullptr;
  uint32_t start_ = 0;
  bool begun_ = false;
  bool cardOpen_ = false;
  bool cardFits_ = false;  // the open card's format is the stream's
  pc::SoundFormat format_{};
  int64_t frames_ = 0;
  std::vector<uint8_t> silence_;
};

}  // namespace host
