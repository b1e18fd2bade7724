/*
 * Sends the card's output through the recording tap and then the speaker mix, both on the device's
 * callback. Open readies the two before the device starts, and Close stops the device before the
 * tap. After Shutdown, Open answers false.
 */
#include "host/sound/card_speakers.h"

#include <algorithm>
#include <cstdio>

#include "platform/files.h"

namespace host {

CardSpeakers::CardSpeakers(const std::string& device, int volume, int separation, RecordingTap& tap)
    : audio_(CreateSdlAudio(device)), tap_(tap), volume_(volume), separation_(separation) {}

bool CardSpeakers::Open(const pc::SoundFormat& format, pc::SoundPull pull, void* user,
                        uint32_t retrace, int64_t now) {
  if (!audio_) return false;
  // A recording hears what the card plays: the pull goes through the tap.
  tap_.CardOpens(format, pull, user, retrace);
  speakers_.Start(format, volume_, separation_);
  // The callback may run before this returns, so the tap and the mix come first.
  if (!audio_->Open(format, DevicePull, this)) {
    if (!toldNoDevice_) {
      files::Print(stderr, "quordemo: no sound device (%s): the show plays without sound\n",
                   audio_->Failure().c_str());
      toldNoDevice_ = true;
    }
    tap_.PlaysWithoutDevice(retrace);
    return true;
  }
  tap_.DevicePlays(now);
  return true;
}

void CardSpeakers::Close() {
  if (audio_) audio_->Close();
  // With the device closed, no callback can still be pulling through the tap.
  tap_.CardCloses();
}

void CardSpeakers::Lock() {
  if (audio_) audio_->Lock();
}

void CardSpeakers::Unlock() {
  if (audio_) audio_->Unlock();
}

void CardSpeakers::Shutdown() {
  if (audio_) audio_->Close();
  audio_.reset();
}

int CardSpeakers::ChangeVolume(int by) {
  // From 95, +10 gives 100; a following -10 gives 90.
  volume_ = std::clamp(volume_ + by, 0, 100);
  speakers_.SetVolume(volume_);
  return volume_;
}

void CardSpeakers::DevicePull(void* self, uint8_t* out, int bytes) {
  auto* card = static_cast<CardSpeakers*>(self);
  if (card->speakers_.Paused()) {
    card->speakers_.Hold(out, bytes);
    return;
  }
  // Before Play, which works on the same buffer: the recordings miss the listener's level.
  card->tap_.Pull(out, bytes);
  card->speakers_.Play(out, bytes);
}

}  // namespace host
