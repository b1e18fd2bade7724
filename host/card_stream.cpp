/*
 * Open notes the starting retrace and zeroes the frame count. Pull adds each chunk it mixes to
 * that count, so PullUntilRetrace asks only for the frames still missing.
 */
#include "host/card_stream.h"

#include <algorithm>

namespace host {
namespace {
constexpr int64_t kChunkFrames = 1024;
}

void CardStream::Open(const pc::SoundFormat& format, pc::SoundPull pull, void* user,
                      uint32_t retrace) {
  format_ = format;
  pull_ = pull;
  user_ = user;
  openedAt_ = retrace;
  pulledFrames_ = 0;
}

void CardStream::Pull(int64_t frames, const Sink& sink) {
  int frameBytes = format_.channels * format_.bits / 8;
  while (pull_ && frames > 0) {
    int64_t chunk = std::min(frames, kChunkFrames);
    // At most 1024 frames go at once; in 16-bit stereo that is 4096 bytes.
    buffer_.resize(static_cast<size_t>(chunk * frameBytes));
    pull_(user_, buffer_.data(), static_cast<int>(buffer_.size()));
    sink(buffer_.data(), buffer_.size());
    pulledFrames_ += chunk;
    frames -= chunk;
  }
}

void CardStream::PullUntilRetrace(uint32_t n, const Sink& sink) {
  // Counted on the retrace clock from retrace 0, the samples of consecutive
  // retraces add up exactly.
  int64_t due = pc::SamplesBefore(n, format_.rate) - pc::SamplesBefore(openedAt_, format_.rate);
  // With 700 frames due and 500 pulled, 200 are mixed; a retrace already covered mixes nothing.
  if (due > pulledFrames_) Pull(due - pulledFrames_, sink);
}

}  // namespace host
