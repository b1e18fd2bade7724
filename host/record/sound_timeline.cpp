/*
 * Builds one stream by counting the frames handed to the sink: Start resets the count, opening a
 * card or finishing pads with silence up to that retrace, and the card's PCM advances it. The
 * first card's format fixes the stream's. Start must come first, since without a sink the other
 * calls return at once.
 */
#include "host/record/sound_timeline.h"

#include <algorithm>

namespace host {

void SoundTimeline::Start(uint32_t retrace, SoundSink* sink) {
  sink_ = sink;
  start_ = retrace;
  begun_ = cardOpen_ = cardFits_ = false;
  frames_ = 0;
}

void SoundTimeline::Begin(const pc::SoundFormat& format) {
  begun_ = true;
  format_ = format;
  sink_->Begin(format);
}

void SoundTimeline::CardOpened(const pc::SoundFormat& format, uint32_t retrace) {
  if (!sink_) return;
  if (!begun_) Begin(format);
  SilenceUntil(retrace);
  cardOpen_ = true;
  // A card that does not fit has its PCM dropped; the next SilenceUntil fills that time.
  cardFits_ = format.rate == format_.rate && format.channels == format_.channels &&
              format.bits == format_.bits;
}

void SoundTimeline::Card(const uint8_t* pcm, size_t bytes) {
  if (!sink_ || !cardOpen_ || !cardFits_) return;
  sink_->Write(pcm, bytes);
  frames_ += static_cast<int64_t>(bytes) / FrameBytes();
}

void SoundTimeline::Finish(uint32_t retrace) {
  if (!sink_) return;
  if (!begun_) Begin(kSilentFormat);
  SilenceUntil(retrace);
  sink_ = nullptr;
}

void SoundTimeline::SilenceUntil(uint32_t retrace) {
  // Counted from retrace 0 so that a recording started late keeps the same
  // sample boundaries as one from the start.
  int64_t due = pc::SamplesBefore(retrace, format_.rate) - pc::SamplesBefore(start_, format_.rate);
  // A stream already past the due count is left as it is, never cut.
  if (due <= frames_) return;
  uint8_t quiet = format_.bits == 8 ? 0x80 : 0x00;
  silence_.assign(4096 * static_cast<size_t>(FrameBytes()), quiet);
  // With 9000 frames missing, the writes are 4096, 4096 and 808.
  while (frames_ < due) {
    int64_t n = std::min<int64_t>(due - frames_, 4096);
    sink_->Write(silence_.data(), static_cast<size_t>(n * FrameBytes()));
    frames_ += n;
  }
}

}  // namespace host
