// The sound card as a person's host plays it: through the audio device when
// one opens, into the recordings whether or not it does, and to the speakers
// at the listener's level and stereo separation. Without a device the run
// says so once, and the card plays on the retrace clock into the recordings.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "host/record/recording_tap.h"
#include "host/sound/sdl_audio.h"
#include "host/sound/speaker_mix.h"
#include "platform/host.h"

namespace host {

class CardSpeakers {
 public:
  // `tap` takes the card's output for the recordings; it may still be being
  // made (it is not touched here before Open).
  CardSpeakers(const std::string& device, int volume, int separation, RecordingTap& tap);

  // The host's OpenSound: false only when SDL's audio cannot start at all;
  // the card is there otherwise, with or without a device.
  bool Open(const pc::SoundFormat& format, pc::SoundPull pull, void* user, uint32_t retrace,
            int64_t now);
  void Close();
  void Lock();
  void Unlock();
  // At the end: the device closed and given back.
  void Shutdown();

  // While paused the card does not play and the speakers fade out.
  void SetPaused(bool paused) { speakers_.SetPaused(paused); }
  // The speakers' level moved by `by` (clamped to 0..100); answers the new level.
  int ChangeVolume(int by);

 private:
  // The device's thread: the card's output into the recordings as it is,
  // then to the speakers at the listener's level.
  static void DevicePull(void* self, uint8_t* out, int bytes);

  std::unique_ptr<SdlAudio> audio_;
  RecordingTap& tap_;
  SpeakerMix speakers_;
  int volume_, separation_;  // the speakers' level and stereo separation, 0..100
  bool toldNoDevice_ = false;
};

}  // namespace host
