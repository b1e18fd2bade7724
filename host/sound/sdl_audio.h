// The sound card's output on this machine: an SDL2 audio device whose
// callback thread plays the part of the card's interrupt.
#pragma once

#include <memory>

#include "platform/host.h"

namespace host {

class SdlAudio {
 public:
  virtual ~SdlAudio() = default;
  // Opens the default device in the asked format (SDL converts where the
  // device differs). Answers false when there is no audio device.
  virtual bool Open(const pc::SoundFormat& format, pc::SoundPull pull, void* user) = 0;
  virtual void Close() = 0;
  virtual void Lock() = 0;
  virtual void Unlock() = 0;
};

std::unique_ptr<SdlAudio> CreateSdlAudio();

}  // namespace host
