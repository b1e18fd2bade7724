// What the speakers play of the sound card's output: the listener's level and
// stereo separation, applied after the card (recordings take the card's output
// before this), and the short fades that keep a pause, its end or a change of
// level from clicking.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/host.h"

namespace host {

class SpeakerMix {
 public:
  // Level 0..100 of the card's full scale; separation 0 (both channels the
  // same, mono) to 100 (the card's left and right as they are).
  void Start(const pc::SoundFormat& format, int volume, int separation);

  // From any thread: the level to go to, and whether the machine is paused.
  void SetVolume(int volume) { volume_ = volume; }
  void SetPaused(bool paused) { paused_ = paused; }
  bool Paused() const { return paused_; }

  // The card's output in place, as the speakers play it.
  void Play(uint8_t* pcm, int bytes);
  // The speakers while the card is not played: the last sound fades to
  // silence.
  void Hold(uint8_t* out, int bytes);

  // The fades' length: the level moves at most this part of full scale a
  // sample frame (full scale in 10 ms).
  double StepPerFrame() const { return step_; }

 private:
  double Sample(const uint8_t* at) const;
  void Store(uint8_t* at, double value) const;
  // One frame: `in` the card's channels, written at `out` at the level of
  // the moment, which moves one step towards where it is going.
  void Frame(const double* in, uint8_t* out);

  pc::SoundFormat format_{44100, 2, 16, 1024};
  std::atomic<int> volume_{100};
  std::atomic<bool> paused_{false};
  double separation_ = 1.0;
  double gain_ = 1.0;  // the level of the moment, 0..1
  double step_ = 0.01;
  double last_[2] = {0, 0};  // the last frame played, before the level
};

}  // namespace host
