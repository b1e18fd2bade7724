#include "host/sound/sdl_audio.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <utility>

namespace host {
namespace {

// On a machine without a sound card the audio drivers SDL probes (ALSA's
// above all) print their complaints to stderr. No card is no error for the
// show: the complaints go to /dev/null while the device is looked for.
class QuietStderr {
 public:
  QuietStderr() {
    saved_ = dup(STDERR_FILENO);
    int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved_ >= 0 && null >= 0) dup2(null, STDERR_FILENO);
    if (null >= 0) close(null);
  }
  ~QuietStderr() {
    if (saved_ < 0) return;
    dup2(saved_, STDERR_FILENO);
    close(saved_);
  }

 private:
  int saved_;
};

// SDL's reason for the last failure, without the full stop some end with.
std::string SdlReason() {
  std::string why = SDL_GetError();
  while (!why.empty() && (why.back() == '.' || why.back() == ' ')) why.pop_back();
  return why.empty() ? "no reason given" : why;
}

class SdlAudioDevice final : public SdlAudio {
 public:
  explicit SdlAudioDevice(std::string deviceName) : deviceName_(std::move(deviceName)) {}
  ~SdlAudioDevice() override {
    Close();
    if (initialized_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  bool Open(const pc::SoundFormat& format, pc::SoundPull pull, void* user) override {
    Close();
    QuietStderr quiet;
    if (!initialized_) {
      if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        failure_ = SdlReason();
        return false;
      }
      initialized_ = true;
    }
    SDL_AudioSpec want{};
    want.freq = format.rate;
    want.format = format.bits == 8 ? AUDIO_U8 : AUDIO_S16LSB;
    want.channels = static_cast<Uint8>(format.channels);
    want.samples = static_cast<Uint16>(format.frames);
    want.callback = Callback;
    want.userdata = this;
    pull_ = pull;
    user_ = user;
    // No changes allowed: the player mixes in the card's own format and SDL
    // converts to whatever the device takes.
    SDL_AudioSpec have{};
    device_ = SDL_OpenAudioDevice(deviceName_.empty() ? nullptr : deviceName_.c_str(), 0, &want,
                                  &have, 0);
    if (device_ == 0) {
      failure_ = SdlReason();
      return false;
    }
    SDL_PauseAudioDevice(device_, 0);
    return true;
  }

  const std::string& Failure() const override { return failure_; }

  void Close() override {
    // Closing waits for a callback in progress; none comes after it.
    if (device_ != 0) SDL_CloseAudioDevice(device_);
    device_ = 0;
  }

  void Lock() override {
    if (device_ != 0) SDL_LockAudioDevice(device_);
  }
  void Unlock() override {
    if (device_ != 0) SDL_UnlockAudioDevice(device_);
  }

 private:
  static void SDLCALL Callback(void* self, Uint8* stream, int len) {
    auto* audio = static_cast<SdlAudioDevice*>(self);
    audio->pull_(audio->user_, stream, len);
  }

  const std::string deviceName_;
  std::string failure_;
  bool initialized_ = false;
  SDL_AudioDeviceID device_ = 0;
  pc::SoundPull pull_ = nullptr;
  void* user_ = nullptr;
};

}  // namespace

std::unique_ptr<SdlAudio> CreateSdlAudio(const std::string& deviceName) {
  return std::make_unique<SdlAudioDevice>(deviceName);
}

bool AudioDeviceNames(std::vector<std::string>& names, std::string& why) {
  names.clear();
  {
    QuietStderr quiet;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      why = SdlReason();
      return false;
    }
  }
  int n = SDL_GetNumAudioDevices(0);
  for (int i = 0; i < n; i++) {
    if (const char* name = SDL_GetAudioDeviceName(i, 0)) names.emplace_back(name);
  }
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  return true;
}

}  // namespace host
