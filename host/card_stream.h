// The sound card's stream as a host takes it from the player: chunks of PCM
// mixed on demand, either as many frames as a device asks for, or, on the
// virtual clock, what the card would have played by a retrace since it was
// opened.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/host.h"

namespace host {

class CardStream {
 public:
  using Sink = std::function<void(const uint8_t* pcm, size_t bytes)>;

  void Open(const pc::SoundFormat& format, pc::SoundPull pull, void* user, uint32_t retrace);
  void Close() { pull_ = nullptr; }
  bool IsOpen() const { return pull_ != nullptr; }
  const pc::SoundFormat& Format() const { return format_; }

  // Mixes `frames` sample frames now.
  void Pull(int64_t frames, const Sink& sink);
  // Mixes what is due by retrace n.
  void PullUntilRetrace(uint32_t n, const Sink& sink);

 private:
  pc::SoundFormat format_{};
  pc::SoundPull pull_ = nullptr;
  void* user_ = nullptr;
  uint32_t openedAt_ = 0;
  int64_t pulledFrames_ = 0;
  std::vector<uint8_t> buffer_;
};

}  // namespace host
