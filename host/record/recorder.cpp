/*
 * Spreads the pictures and sound of a run over the recordings asked for at the start and the
 * captures begun while it goes on. Frame moves next_ forward, and that count is where a new
 * capture starts and where the sound files end. The card's state is remembered even when nothing
 * records, so that a later capture can join a card already open. TextChanged keeps the last text
 * page, which Close needs for the held ending.
 */
#include "host/record/recorder.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "host/record/capture_files.h"
#include "host/record/png_writer.h"

namespace host {
namespace {

// The end screen stays on the console after the program ends: a video that
// ends in text mode holds its last page this long.
constexpr uint32_t kEndHoldRetraces = 210;  // 3 s

}  // namespace

Recorder::Recorder(const host::HostOptions& options)
    : framesDir_(options.recordFramesDir), videoScale_(options.videoScale) {
  // The frames directory and the files were made before the show.
  if (!options.recordAudioFile.empty()) wav_.Open(options.recordAudioFile, 0);
  if (!options.recordVideoFile.empty() &&
      // The window's terminal shows the dialog: no progress line there.
      !video_.Open(options.recordVideoFile, options.videoFps, videoScale_, 0, options.headless)) {
    pc::OutputFailed(options.recordVideoFile.c_str(), video_.Failure().c_str());
  }
  // The last key of a script comes no earlier than this retrace.
  uint32_t reached = 0;
  // Follows the script's clock: items at 100, 50 after the previous, then at 120 give 100, 150 and
  // again 150, since an absolute time never moves it back. Other kinds of item add nothing.
  for (const keyscript::Item& item : options.keys) {
    if (item.when == keyscript::When::kAtRetrace) reached = std::max(reached, item.n);
    if (item.when == keyscript::When::kAfterPrevious) reached += item.n;
  }
  video_.SetExpectedEnd(reached);
}

void Recorder::Frame(const pc::Snapshot& snap) {
  // A retrace already recorded is dropped, while gaps are accepted: after 41, another 41 is
  // ignored and 45 is taken.
  if (snap.retrace < next_) return;
  next_ = snap.retrace + 1;
  mode_ = snap.mode;
  bool graphics = snap.mode == pc::kGraphicsMode;
  if (!framesDir_.empty() && graphics) {
    char name[32];
    // The name carries the retrace number, 42 giving /000042.png, so stretches in text mode leave
    // holes in the numbering.
    std::snprintf(name, sizeof name, "/%06u.png", snap.retrace);
    // Cleared so that a failure which sets no errno is not reported with the reason of some
    // earlier one.
    errno = 0;
    if (!WriteFramePng(framesDir_ + name, snap.frame, snap.dac)) {
      // The frames end with the first that cannot be written.
      pc::OutputFailed((framesDir_ + name).c_str(), errno ? std::strerror(errno) : "write failed");
      framesDir_.clear();
    }
  }
  video_.Frame(snap, cursor_);
  if (videoCapture_) videoCapture_->Frame(snap, cursor_);
}

void Recorder::TextChanged(const pc::TextView& view) {
  mode_ = pc::kTextMode;
  cursor_.row = view.cursorRow;
  cursor_.column = view.cursorCol;
  cursor_.shown = true;
  // Copied, because Close draws this page long after the call that brought it.
  std::memcpy(text_, view.cells, sizeof text_);
  std::memcpy(dac_, view.dac, sizeof dac_);
}

void Recorder::OpenAudio(const pc::SoundFormat& format, uint32_t retrace) {
  // Noted before any recording is looked at: the Start methods read both fields to open the card
  // in a capture begun later.
  cardOpen_ = true;
  card_ = format;
  if (wav_.IsOpen()) wav_.Sound().CardOpened(format, retrace);
  if (video_.IsOpen()) video_.Sound().CardOpened(format, retrace);
  if (soundCapture_) soundCapture_->Sound().CardOpened(format, retrace);
  if (videoCapture_) videoCapture_->Sound().CardOpened(format, retrace);
}

// No lock is taken here, though the Start and Stop methods replace the capture pointers tested
// below; the caller's lock has to keep them apart.
void Recorder::Audio(const uint8_t* data, size_t bytes) {
  if (wav_.IsOpen()) wav_.Sound().Card(data, bytes);
  if (video_.IsOpen()) video_.Sound().Card(data, bytes);
  if (soundCapture_) soundCapture_->Sound().Card(data, bytes);
  if (videoCapture_) videoCapture_->Sound().Card(data, bytes);
}

void Recorder::CloseAudio() {
  cardOpen_ = false;
  if (wav_.IsOpen()) wav_.Sound().CardClosed();
  if (video_.IsOpen()) video_.Sound().CardClosed();
  if (soundCapture_) soundCapture_->Sound().CardClosed();
  if (videoCapture_) videoCapture_->Sound().CardClosed();
}

namespace {

// A new quordemo-NNNN<ending> in dir: made, closed, its path answered.
std::string NewCaptureFile(const std::string& dir, const char* ending) {
  std::vector<FILE*> files;
  std::vector<std::string> paths = CreateNumbered(dir, {ending}, files);
  if (paths.empty()) {
    pc::OutputFailed((dir + "/quordemo-NNNN" + ending).c_str(), std::strerror(errno));
    return {};
  }
  // Only the path is needed from here on, as each capture opens the file by name itself.
  std::fclose(files[0]);
  return paths[0];
}

}  // namespace

std::string Recorder::StartSoundCapture(const std::string& dir) {
  std::string path = NewCaptureFile(dir, ".wav");
  if (path.empty()) return {};
  soundCapture_ = std::make_unique<WavRecording>();
  soundCapture_->Open(path, next_);
  // A card that plays already plays into it from now.
  if (cardOpen_) soundCapture_->Sound().CardOpened(card_, next_);
  // Without a slash, rfind gives npos, and adding 1 wraps to 0, so the whole path is returned.
  return path.substr(path.rfind('/') + 1);
}

std::string Recorder::StartVideoCapture(const std::string& dir) {
  std::string path = NewCaptureFile(dir, ".mp4");
  if (path.empty()) return {};
  // Kept in a local until Open succeeds, so CapturesVideo does not report a capture that failed to
  // start.
  auto video = std::make_unique<VideoRecorder>();
  if (!video->Open(path, 0, videoScale_, next_, false)) {
    pc::OutputFailed(path.c_str(), video->Failure().c_str());
    return {};
  }
  videoCapture_ = std::move(video);
  if (cardOpen_) videoCapture_->Sound().CardOpened(card_, next_);
  return path.substr(path.rfind('/') + 1);
}

// A false answer covers both an abandoned capture and a failed one; only the second is reported.
bool FinishCapture(VideoRecorder& video) {
  if (!video.HasFrames()) {
    video.Abandon();
    return false;
  }
  if (video.Close()) return true;
  pc::OutputFailed(video.Path().c_str(), video.Failure().c_str());
  return false;
}

// The destructor calls this as well; the captures are reset once finished, so a second call does
// not finish them again.
void Recorder::Close() {
  if (soundCapture_) soundCapture_->Close(next_);
  soundCapture_.reset();
  if (videoCapture_) FinishCapture(*videoCapture_);
  videoCapture_.reset();
  wav_.Close(next_);
  if (!video_.IsOpen()) return;
  if (mode_ == pc::kTextMode) {
    // The held pictures continue the numbering: with next_ at 1000 they are retraces 1000 to 1209.
    // next_ itself stays put, and the WAV was already closed at it, so only the video grows
    // longer.
    for (uint32_t i = 0; i < kEndHoldRetraces; i++) {
      pc::Snapshot held{pc::kTextMode, nullptr, text_, dac_, next_ + i, 0};
      video_.Frame(held, cursor_);
    }
  }
  if (!video_.Close()) pc::OutputFailed(video_.Path().c_str(), video_.Failure().c_str());
}

}  // namespace host
