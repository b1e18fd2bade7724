#include "host/record/recording_tap.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "host/record/capture_files.h"

namespace host {

RecordingTap::RecordingTap(const HostOptions& options, pc::Host& device)
    : device_(device), recorder_(options), videosDir_(options.videosDir) {}

void RecordingTap::CardOpens(const pc::SoundFormat& format, pc::SoundPull pull, void* user,
                             uint32_t retrace) {
  // Also for a capture that the window's keys may start later.
  pull_ = pull;
  user_ = user;
  format_ = format;
  recordedFrames_ = 0;
  recorder_.OpenAudio(format, retrace);
}

void RecordingTap::Pull(uint8_t* out, int bytes) {
  pull_(user_, out, bytes);
  recorder_.Audio(out, static_cast<size_t>(bytes));
  recordedFrames_ += bytes / (format_.channels * format_.bits / 8);
}

void RecordingTap::CardCloses() {
  card_.Close();
  soundSince_ = -1;
  recorder_.CloseAudio();
}

// A stall of the whole process (SIGSTOP) stops the device too, while the
// video gets every retrace that passed: the recording gets the silence the
// card would have played, so that sound and video keep one length.
void RecordingTap::KeepTimeline(int64_t now, uint32_t retrace) {
  if (card_.IsOpen()) {
    card_.PullUntilRetrace(
        retrace, [this](const uint8_t* pcm, size_t bytes) { recorder_.Audio(pcm, bytes); });
  }
  if (soundSince_ < 0) return;
  int64_t due = (now - soundSince_) * format_.rate / 1000000;
  int64_t lag = due - recordedFrames_;
  // What a device buffers ahead and the pulls' own jitter are no stall.
  if (lag <= format_.rate / 10 + 4 * format_.frames) return;
  int frameBytes = format_.channels * format_.bits / 8;
  std::vector<uint8_t> silence(4096 * static_cast<size_t>(frameBytes),
                               format_.bits == 8 ? 0x80 : 0);
  device_.LockSound();
  for (int64_t left = lag; left > 0;) {
    int64_t frames = std::min<int64_t>(left, 4096);
    recorder_.Audio(silence.data(), static_cast<size_t>(frames * frameBytes));
    left -= frames;
  }
  recordedFrames_ += lag;
  device_.UnlockSound();
}

// The device is held while the recorder changes what its pull feeds; a
// stopped capture is finished after.
std::string RecordingTap::ToggleSoundCapture() {
  if (!FirstToggleThisRetrace(0)) return "";
  std::unique_ptr<WavRecording> sound;
  device_.LockSound();
  if (recorder_.CapturesSound()) {
    sound = recorder_.StopSoundCapture();
  } else {
    recorder_.StartSoundCapture(CaptureDirectory(videosDir_, "XDG_VIDEOS_DIR", "Videos"));
  }
  device_.UnlockSound();
  return sound && sound->Close(recorder_.NextRetrace()) ? sound->Path() : std::string();
}

std::string RecordingTap::ToggleVideoCapture() {
  if (!FirstToggleThisRetrace(1)) return "";
  std::unique_ptr<VideoRecorder> video;
  device_.LockSound();
  if (recorder_.CapturesVideo()) {
    video = recorder_.StopVideoCapture();
  } else {
    recorder_.StartVideoCapture(CaptureDirectory(videosDir_, "XDG_VIDEOS_DIR", "Videos"));
  }
  device_.UnlockSound();
  return video && FinishCapture(*video) ? video->Path() : std::string();
}

// Presses faster than the retraces (a key held, a bouncing key) toggle once
// a retrace.
bool RecordingTap::FirstToggleThisRetrace(int which) {
  if (lastToggle_[which] == recorder_.NextRetrace()) return false;
  lastToggle_[which] = recorder_.NextRetrace();
  return true;
}

std::string RecordingTap::Note() const {
  if (recorder_.CapturesVideo()) return "recording video with sound";
  if (recorder_.CapturesSound()) return "recording sound";
  return "";
}

}  // namespace host
