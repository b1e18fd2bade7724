/*
 * Narrows the stereo image of the card's PCM and scales it by a level that glides instead of
 * jumping. Play works in place on fresh sound, while Hold makes its output from last_ alone; both
 * send frames through Frame, the one place gain_ moves after Start. Start sets the format by which
 * the others count bytes.
 */
#include "host/sound/speaker_mix.h"

#include <algorithm>
#include <cmath>

namespace host {

void SpeakerMix::Start(const pc::SoundFormat& format, int volume, int separation) {
  format_ = format;
  volume_ = volume;
  paused_ = false;
  separation_ = std::clamp(separation, 0, 100) / 100.0;
  // Sound starts at the level asked for: the card begins in silence anyway.
  gain_ = std::clamp(volume, 0, 100) / 100.0;
  // At 44100 Hz this is about 0.00227 a frame; the floor of 100 avoids dividing by zero and keeps
  // the step within 1.
  step_ = 100.0 / std::max(format.rate, 100);
  last_[0] = last_[1] = 0;
}

// A sample as a signed value of the card's scale (8 bit: -128..127).
double SpeakerMix::Sample(const uint8_t* at) const {
  if (format_.bits == 8) return static_cast<int>(at[0]) - 128;
  return static_cast<int16_t>(static_cast<uint16_t>(at[0] | at[1] << 8));
}

void SpeakerMix::Store(uint8_t* at, double value) const {
  if (format_.bits == 8) {
    at[0] = static_cast<uint8_t>(std::clamp<long>(std::lround(value), -128, 127) + 128);
    return;
  }
  auto v = static_cast<uint16_t>(std::clamp<long>(std::lround(value), -32768, 32767));
  at[0] = static_cast<uint8_t>(v);
  at[1] = static_cast<uint8_t>(v >> 8);
}

void SpeakerMix::Frame(const double* in, uint8_t* out) {
  double target = paused_ ? 0.0 : std::clamp(volume_.load(), 0, 100) / 100.0;
  // Landing exactly on the target matters: Play's shortcut tests gain_ == 1.0.
  if (gain_ < target) gain_ = std::min(target, gain_ + step_);
  if (gain_ > target) gain_ = std::max(target, gain_ - step_);
  int bytes = format_.bits / 8;
  if (format_.channels == 1) {
    Store(out, in[0] * gain_);
    return;
  }
  // The channels' middle, and each side's part away from it.
  double middle = (in[0] + in[1]) / 2, side = (in[0] - in[1]) / 2 * separation_;
  // With 1000 and 0 at separation 50, middle is 500 and side 250, giving 750 and 250 before the
  // level.
  Store(out, (middle + side) * gain_);
  Store(out + bytes, (middle - side) * gain_);
}

void SpeakerMix::Play(uint8_t* pcm, int bytes) {
  int sampleBytes = format_.bits / 8, frameBytes = sampleBytes * format_.channels;
  // The card's output as it is: nothing to do.
  if (gain_ == 1.0 && volume_ == 100 && separation_ == 1.0 && !paused_) {
    // last_ is kept up even here, so a following Hold starts from the sound just played.
    int whole = bytes / frameBytes * frameBytes;
    if (whole >= frameBytes) {
      for (int c = 0; c < format_.channels; c++) {
        last_[c] = Sample(pcm + whole - frameBytes + c * sampleBytes);
      }
    }
    return;
  }
  for (int at = 0; at + frameBytes <= bytes; at += frameBytes) {
    for (int c = 0; c < format_.channels; c++) last_[c] = Sample(pcm + at + c * sampleBytes);
    Frame(last_, pcm + at);
  }
}

void SpeakerMix::Hold(uint8_t* out, int bytes) {
  int frameBytes = format_.bits / 8 * format_.channels;
  // The fade itself comes from paused_, which makes Frame's target 0.
  for (int at = 0; at + frameBytes <= bytes; at += frameBytes) Frame(last_, out + at);
}

}  // namespace host
