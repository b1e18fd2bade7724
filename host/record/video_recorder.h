// A video of the show with the sound card's output, through the ffmpeg
// program. Every retrace is a frame: mode 13h as the 320x200 frame with its
// colours, text mode as the text renderer draws it with 8-dot cells
// (640x400); ffmpeg repeats their pixels into the video's picture. The sound
// is the card's stream on the same retrace clock. The format follows the
// file's name (host/record/video_format.h).
//
// The card's format is known only when it opens, after the first frames: the
// picture and the sound are encoded by two ffmpeg children into a private
// directory while the show runs, and put together into the file at the end.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/record/ffmpeg_child.h"
#include "host/record/sound_timeline.h"
#include "host/record/video_format.h"
#include "host/render/text_render.h"
#include "platform/host.h"

namespace host {

class VideoRecorder final : public SoundSink {
 public:
  ~VideoRecorder() override;
  // `fps` 0 keeps every retrace; else frames are picked for that rate.
  // `scale`: 2 or 4 (IsVideoScale). `progress`: a line on stderr says how
  // far it is, when stderr is a terminal that shows nothing else. Answers
  // false with the reason in Failure().
  bool Open(const std::string& path, int fps, int scale, uint32_t retrace, bool progress);
  bool IsOpen() const { return format_ != nullptr; }
  // One retrace's picture; the cursor is the text mode's.
  void Frame(const pc::Snapshot& snap, const render::TextCursor& cursor);
  SoundTimeline& Sound() { return sound_; }
  // A retrace the show will reach (a scripted key's): the progress line
  // estimates the time to it.
  void SetExpectedEnd(uint32_t retrace) { expectedEnd_ = retrace; }
  // Ends the streams after the last frame and writes the file. Answers
  // false with the reason in Failure().
  bool Close();
  // No retrace reached it yet: a capture stopped at once.
  bool HasFrames() const { return IsOpen() && next_ > first_; }
  // Ends the encoders and removes the file and what was made for it,
  // telling nothing: a capture that never took a frame leaves no trace.
  void Abandon();
  const std::string& Path() const { return path_; }
  const std::string& Failure() const { return failure_; }

  // SoundSink: the timeline's stream into the sound's ffmpeg.
  void Begin(const pc::SoundFormat& format) override;
  void Write(const uint8_t* pcm, size_t bytes) override;

 private:
  void Fail(const std::string& why);
  void WriteGraphics(const pc::Snapshot& snap);
  void WriteText(const pc::Snapshot& snap, const render::TextCursor& cursor);
  void Progress(const char* phase, bool last);
  void RemoveScratch();

  const VideoFormat* format_ = nullptr;
  std::string path_, dir_, failure_;
  int fps_ = 0;
  uint32_t first_ = 0, next_ = 0;  // the first retrace, and the one after the last
  FfmpegChild picture_, soundChild_;
  SoundTimeline sound_;
  // The last text picture, kept while the page, colours, blink and cursor stay.
  std::vector<uint8_t> textBmp_;
  std::vector<uint8_t> textKey_;
  std::vector<uint8_t> bmp_;                     // the last mode 13h frame
  const std::vector<uint8_t>* shown_ = nullptr;  // the picture of the last retrace
  int64_t startedUs_ = 0, shownUs_ = 0;
  bool progress_ = false;
  bool lost_ = false;
  uint32_t expectedEnd_ = 0;  // a frame or sound that ffmpeg did not take
};

}  // namespace host
