// What the person's host keeps of a run while a device plays it: the
// recorder fed from the device's own pull (a recording hears what is heard),
// the sound kept on the retrace clock across a stall of the whole process,
// and the captures the window's keys start and stop. The device's thread is
// kept out through the host's LockSound while the tap changes what the pull
// feeds.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "host/card_stream.h"
#include "host/options.h"
#include "host/record/recorder.h"
#include "platform/host.h"

namespace host {

class RecordingTap {
 public:
  // `device` is the host that plays: its LockSound holds the pull.
  RecordingTap(const HostOptions& options, pc::Host& device);

  // Every retrace as it begins, then the sound kept on the clock: at `now`
  // (program time) as the retrace begins.
  void Frame(const pc::Snapshot& snap) { recorder_.Frame(snap); }
  void KeepTimeline(int64_t now, uint32_t retrace);
  void TextChanged(const pc::TextView& view) { recorder_.TextChanged(view); }

  // The card opens at this retrace with the show's pull: the device is to
  // pull through Pull instead. DevicePlays once it does; without a device
  // the card plays on the retrace clock into the recordings, as on the
  // headless host, so that a capture started later finds the song where it
  // is.
  void CardOpens(const pc::SoundFormat& format, pc::SoundPull pull, void* user, uint32_t retrace);
  // On the device's thread: the card's bytes, recorded.
  void Pull(uint8_t* out, int bytes);
  void DevicePlays(int64_t now) { soundSince_ = now; }
  void PlaysWithoutDevice(uint32_t retrace) { card_.Open(format_, pull_, user_, retrace); }
  void CardCloses();

  // Ctrl+F6 and Ctrl+F7: a capture starts at this retrace or ends. Answers
  // the path of a capture that ended whole ("" otherwise).
  std::string ToggleSoundCapture();
  std::string ToggleVideoCapture();
  // What is being recorded, for the window's title ("" when nothing is).
  std::string Note() const;

  void Close() { recorder_.Close(); }

 private:
  bool FirstToggleThisRetrace(int which);  // 0 sound, 1 video

  pc::Host& device_;
  Recorder recorder_;
  CardStream card_;              // the card on the retrace clock, when no device opened
  const std::string videosDir_;  // asked for (empty: the XDG videos directory's)
  pc::SoundPull pull_ = nullptr;
  void* user_ = nullptr;
  pc::SoundFormat format_{};
  int64_t soundSince_ = -1;                 // when the recorded device opened
  std::atomic<int64_t> recordedFrames_{0};  // sample frames recorded since
  // The retrace of the last toggle of a sound and of a video capture.
  uint32_t lastToggle_[2] = {UINT32_MAX, UINT32_MAX};
};

}  // namespace host
