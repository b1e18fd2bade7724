// The sound card's output on this machine: an SDL2 audio device whose
// callback thread plays the part of the card's interrupt.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/host.h"

namespace host {

class SdlAudio {
 public:
  virtual ~SdlAudio() = default;
  // Opens the device in the asked format (SDL converts where the device
  // differs). Answers false when there is no audio device; Failure() says why.
  virtual bool Open(const pc::SoundFormat& format, pc::SoundPull pull, void* user) = 0;
  virtual const std::string& Failure() const = 0;
  virtual void Close() = 0;
  virtual void Lock() = 0;
  virtual void Unlock() = 0;
};

// The device of this name (one of AudioDeviceNames), or the default one.
std::unique_ptr<SdlAudio> CreateSdlAudio(const std::string& deviceName = {});

// The names of the output devices SDL knows; false and why when its audio
// cannot start.
bool AudioDeviceNames(std::vector<std::string>& names, std::string& why);

}  // namespace host
