#include "host/interactive/interactive.h"

#include <sys/prctl.h>
#include <sys/timerfd.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <vector>

#include "host/card_stream.h"
#include "host/clock.h"
#include "host/record/capture_files.h"
#include "host/record/framelog.h"
#include "host/record/recorder.h"
#include "host/render/text_render.h"
#include "host/settings_file.h"
#include "host/sound/sdl_audio.h"
#include "host/sound/speaker_mix.h"
#include "host/tty/terminal.h"
#include "host/window/window.h"

namespace host {
namespace {

// The last stretch before a deadline is slept on the clock itself, so that a
// retrace begins on time whatever the event waits round to (or are let late).
constexpr int64_t kLastStretchUs = 2000;
// While the window is open a key wait also watches the tty this often.
constexpr int64_t kKeySliceUs = 10000;
// The retrace bits the blinking follows: the cursor's (8) and the characters' (16).
constexpr uint32_t kBlinkBits = 8 | 16;

// Text mode as the window shows it: the page drawn again only when it, the
// colours, the blink phase or the cursor changed.
class TextPicture {
 public:
  TextPicture() : rgba_(render::kTextPictureBytes) {}

  void MoveCursor(int row, int column) { cursor_ = {column, row, true}; }
  void Forget() { drawn_ = false; }
  bool Drawn() const { return drawn_; }

  // Draws the page into the window unless it shows this already.
  void Show(Window& window, const uint8_t* text, const uint8_t* dac, uint32_t retrace) {
    if (drawn_ && (retrace & kBlinkBits) == (retrace_ & kBlinkBits) &&
        std::memcmp(text, page_, sizeof page_) == 0 && std::memcmp(dac, dac_, sizeof dac_) == 0 &&
        cursor_.row == shownCursor_.row && cursor_.column == shownCursor_.column) {
      return;
    }
    std::memcpy(page_, text, sizeof page_);
    std::memcpy(dac_, dac, sizeof dac_);
    retrace_ = retrace;
    shownCursor_ = cursor_;
    render::RenderText({page_, dac_, retrace_, cursor_}, rgba_.data());
    window.PresentRgba(rgba_.data(), render::kTextWidth, render::kTextHeight);
    drawn_ = true;
  }
  // The same page at another moment of the blinking.
  void Blink(Window& window, uint32_t retrace) { Show(window, page_, dac_, retrace); }

  // The page as the console left it, for the terminal.
  pc::TextView View() const { return {page_, dac_, cursor_.row, cursor_.column, 0}; }

 private:
  uint8_t page_[pc::kTextPageBytes] = {};
  uint8_t dac_[pc::kDacBytes] = {};
  uint32_t retrace_ = 0;
  render::TextCursor cursor_{0, 0, true}, shownCursor_;
  bool drawn_ = false;
  std::vector<uint8_t> rgba_;
};

class InteractiveHost final : public pc::Host {
 public:
  InteractiveHost(std::unique_ptr<Window> window, std::unique_ptr<Terminal> terminal,
                  const host::HostOptions& options, bool textInWindow)
      : window_(std::move(window)),
        terminal_(std::move(terminal)),
        audio_(CreateSdlAudio(options.audioDevice)),
        recorder_(options),
        volume_(options.volume),
        separation_(options.stereoSeparation),
        videosDir_(options.videosDir),
        settingsFile_(options.settingsFile),
        remember_(options.remember && !options.settingsFile.empty()),
        textInWindow_(textInWindow) {
    // Sleeps end when asked, not up to 50 us later: the retraces are
    // seen on time.
    prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
    start_ = MonotonicUs();
    clock_ = timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK);
    terminal_->Start();
    // The whole program in the window: it opens at once, for the dialog.
    if (textInWindow_) {
      window_->SetVisible(true);
      windowShown_ = true;
    }
    window_->OnCapture([this](Window::Capture what) { ToggleCapture(what); });
  }

  ~InteractiveHost() override {
    Shutdown();
    if (clock_ >= 0) close(clock_);
  }

  int64_t Now() override { return MonotonicUs() - start_; }
  bool RealClock() const override { return true; }

  void WaitUntil(int64_t deadline) override {
    bool looked = false;  // the last pass looked at the tty and the window
    for (;;) {
      if (pc::TerminationPending()) return;
      // The one clock read between a wake-up and the retrace it begins.
      int64_t now = Now();
      if (looked) Looked(now);
      if (deadline <= now) return;
      int fd = windowShown_ ? window_->WaitFd() : -1;
      int64_t left = deadline - now;
      if ((!windowShown_ || fd >= 0) && clock_ >= 0 && ArmClock(start_ + deadline)) {
        // One sleep to the deadline, on the tty, the window's connection and
        // a timer that ends it on time (a poll's own timeout may be let a
        // thousandth of its length late; the timer's is not): one wake-up a
        // retrace, not two. The timeout is only a safety net.
        if (terminal_->Poll(left + kLastStretchUs, fd, clock_)) window_->Pump();
        looked = true;
        continue;
      }
      if ((!windowShown_ || fd >= 0) && left > kLastStretchUs) {
        // Most of the wait asleep on the tty and the window's connection at
        // once; input is handled as it arrives.
        if (terminal_->Poll(left - kLastStretchUs, fd)) window_->Pump();
        looked = true;
        continue;
      }
      if (!windowShown_ || fd >= 0) {
        // The last stretch on the clock itself (a poll's timeout is allowed
        // a thousandth of its length late); what runs between the wake-up
        // and the retrace is only the clock read.
        if (SleepUntilUs(start_ + deadline)) return;
        continue;
      }
      if (left > kLastStretchUs) {
        // Input is handled while most of the wait passes.
        window_->WaitEvents(left - kLastStretchUs / 2);
        terminal_->Poll(0);
        looked = true;
        continue;
      }
      if (SleepUntilUs(start_ + deadline)) {
        Pump();
        return;
      }
    }
  }

  void WaitForKey() override {
    if (!windowShown_) {
      // No retrace is logged until a key comes: the log is whole up to here
      // while the program waits.
      framelog::Flush();
      terminal_->Poll(-1);
    } else if (int fd = window_->WaitFd(); fd >= 0) {
      if (terminal_->Poll(kKeySliceUs, fd)) window_->Pump();
    } else {
      window_->WaitEvents(kKeySliceUs);
      terminal_->Poll(0);
    }
  }

  void Pump() override {
    // The show asks at every retrace. The wait that began this retrace has
    // just looked at the tty and the window's connection and handled what
    // was there; what comes after is handled by the next wait, before the
    // next retrace. A program that polls without waiting looks once a
    // retrace: one look at the tty and the window's connection together,
    // and the window's event queue only when the connection has something
    // (what is queued already the window takes when asked for its
    // descriptor).
    int64_t now = Now();
    if (looked_ && pc::LastRetraceBegunAt(now) == pc::LastRetraceBegunAt(lookedAt_)) return;
    int fd = windowShown_ ? window_->WaitFd() : -1;
    if (terminal_->Poll(0, fd) || (windowShown_ && fd < 0)) window_->Pump();
    Looked(now);
  }

  void RetraceBegins(const pc::Snapshot& snap) override {
    framelog::Retrace(snap);
    retrace_ = snap.retrace;
    // Every retrace is recorded, those that passed while the program was
    // busy too (the newest picture again), so the video keeps the clock.
    recorder_.Frame(snap);
    KeepSoundTimeline();
    // Without a device the card plays on the retrace clock, as on the
    // headless host: into the recordings, and on so that a capture started
    // later finds the song where it is.
    if (card_.IsOpen()) {
      card_.PullUntilRetrace(
          snap.retrace, [this](const uint8_t* pcm, size_t bytes) { recorder_.Audio(pcm, bytes); });
    }
  }

  void ModeSet(int mode) override {
    mode_ = mode;
    // The window opens or closes: the next key poll looks at what is there now.
    looked_ = false;
    if (textInWindow_) {
      text_.Forget();
      return;
    }
    if (mode == pc::kGraphicsMode) {
      window_->SetVisible(true);
      windowShown_ = true;
    } else {
      window_->SetVisible(false);
      windowShown_ = false;
      terminal_->Clear();
    }
  }

  void Retrace(const pc::Snapshot& snap) override {
    if (snap.mode == pc::kGraphicsMode) {
      if (windowShown_) window_->Present(snap);
    } else if (textInWindow_) {
      if (snap.text && snap.dac) text_.Show(*window_, snap.text, snap.dac, snap.retrace);
    } else {
      terminal_->Retrace(snap);
    }
  }

  void TextChanged(const pc::TextView& view) override {
    recorder_.TextChanged(view);
    if (!textInWindow_) {
      terminal_->Show(view);
      return;
    }
    // At once, so that a typed key's echo does not wait for the retrace.
    text_.MoveCursor(view.cursorRow, view.cursorCol);
    text_.Show(*window_, view.cells, view.dac, retrace_);
  }

  void TeletypeOutput(const char* text, int length) override { terminal_->Teletype(text, length); }

  // The card is there whether or not this machine has speakers for it: the
  // dialog's answers decide, as they always did.
  bool OpenSound(const pc::SoundFormat& format, pc::SoundPull pull, void* user) override {
    if (!audio_) return false;
    // A recording hears what the card plays: the pull goes through here,
    // also for a capture that the window's keys may start later.
    pull_ = pull;
    user_ = user;
    format_ = format;
    recordedFrames_ = 0;
    recorder_.OpenAudio(format, retrace_);
    speakers_.Start(format, volume_, separation_);
    if (!audio_->Open(format, RecordingPull, this)) {
      if (!toldNoDevice_) {
        std::fprintf(stderr, "quordemo: no sound device (%s): the show plays without sound\n",
                     audio_->Failure().c_str());
        toldNoDevice_ = true;
      }
      card_.Open(format, pull, user, retrace_);
      return true;
    }
    soundSince_ = Now();
    return true;
  }
  void CloseSound() override {
    if (audio_) audio_->Close();
    card_.Close();
    soundSince_ = -1;
    recorder_.CloseAudio();
  }
  void LockSound() override {
    if (audio_) audio_->Lock();
  }
  void UnlockSound() override {
    if (audio_) audio_->Unlock();
  }

  void Shutdown() override {
    if (down_) return;
    down_ = true;
    if (audio_) audio_->Close();
    audio_.reset();
    recorder_.Close();
    bool endScreen = textInWindow_ && mode_ == pc::kTextMode && text_.Drawn();
    if (endScreen) HoldEndScreen();
    int w = 0, h = 0;
    bool fullscreen = false;
    if (remember_ && window_->Placement(w, h, fullscreen)) {
      RememberWindowPlacement(settingsFile_, w, h, fullscreen);
    }
    window_.reset();
    // The end screen is left on the terminal too, as the program leaves it there.
    if (endScreen && isatty(STDOUT_FILENO)) {
      terminal_->Clear();
      terminal_->Show(text_.View());
    }
    terminal_->Restore();
  }

 private:
  // The last text page stays in the window, blinking, until a key or until the
  // window is closed (or the program is told to end).
  void HoldEndScreen() {
    const uint32_t keys = window_->Keystrokes();
    while (!pc::TerminationPending() && window_->Keystrokes() == keys) {
      uint32_t retrace = pc::LastRetraceBegunAt(Now());
      text_.Blink(*window_, retrace);
      // Until the next change of the blinking (every 8 retraces).
      int64_t left = std::max<int64_t>(pc::RetraceStart((retrace | 7) + 1) - Now(), 1000);
      // On the window's connection, as the waits of the run do: SDL's own wait would leave a
      // wake-up for the window in flight that reaches the X server after the window is gone.
      if (int fd = window_->WaitFd(); fd >= 0) {
        if (terminal_->Poll(left, fd)) window_->Pump();
      } else {
        window_->WaitEvents(left);
        terminal_->Poll(0);
      }
    }
  }

  std::unique_ptr<Window> window_;
  std::unique_ptr<Terminal> terminal_;
  // The device's thread: the card's output into the recordings as it is,
  // then to the speakers at the listener's level. While the machine is paused
  // the card does not play and the speakers fade out.
  static void RecordingPull(void* self, uint8_t* out, int bytes) {
    auto* host = static_cast<InteractiveHost*>(self);
    if (host->speakers_.Paused()) {
      host->speakers_.Hold(out, bytes);
      return;
    }
    host->pull_(host->user_, out, bytes);
    host->recorder_.Audio(out, static_cast<size_t>(bytes));
    host->recordedFrames_ += bytes / (host->format_.channels * host->format_.bits / 8);
    host->speakers_.Play(out, bytes);
  }

  // A stall of the whole process (SIGSTOP) stops the device too, while the
  // video gets every retrace that passed: the recording gets the silence the
  // card would have played, so that sound and video keep one length.
  void KeepSoundTimeline() {
    if (soundSince_ < 0) return;
    int64_t due = (Now() - soundSince_) * format_.rate / 1000000;
    int64_t lag = due - recordedFrames_;
    // What a device buffers ahead and the pulls' own jitter are no stall.
    if (lag <= format_.rate / 10 + 4 * format_.frames) return;
    int frameBytes = format_.channels * format_.bits / 8;
    std::vector<uint8_t> silence(4096 * static_cast<size_t>(frameBytes),
                                 format_.bits == 8 ? 0x80 : 0);
    audio_->Lock();
    for (int64_t left = lag; left > 0;) {
      int64_t frames = std::min<int64_t>(left, 4096);
      recorder_.Audio(silence.data(), static_cast<size_t>(frames * frameBytes));
      left -= frames;
    }
    recordedFrames_ += lag;
    audio_->Unlock();
  }

  // Ctrl+F6 and Ctrl+F7 in the window: a capture starts at this retrace
  // or ends, the title saying what records. The device is held while the
  // recorder changes what its pull feeds; a video is finished after.
  void ToggleCapture(Window::Capture what) {
    std::unique_ptr<WavRecording> sound;
    std::unique_ptr<VideoRecorder> video;
    if (audio_) audio_->Lock();
    if (what == Window::Capture::kSound) {
      if (recorder_.CapturesSound()) {
        sound = recorder_.StopSoundCapture();
      } else {
        recorder_.StartSoundCapture(CaptureDirectory(videosDir_, "XDG_VIDEOS_DIR", "Videos"));
      }
    } else if (recorder_.CapturesVideo()) {
      video = recorder_.StopVideoCapture();
    } else {
      recorder_.StartVideoCapture(CaptureDirectory(videosDir_, "XDG_VIDEOS_DIR", "Videos"));
    }
    if (audio_) audio_->Unlock();
    std::string wrote;  // the file a capture that ended whole went into
    if (sound && sound->Close(recorder_.NextRetrace())) wrote = sound->Path();
    if (video) {
      if (video->Close()) {
        wrote = video->Path();
      } else {
        pc::OutputFailed(video->Path().c_str(), video->Failure().c_str());
      }
    }
    std::string note;
    if (recorder_.CapturesSound()) note = "recording sound";
    if (recorder_.CapturesVideo()) note = "recording video with sound";
    window_->SetRecordingNote(note);
    // The title names the file for a while, as after a screenshot; a person
    // at the terminal gets its whole path.
    if (wrote.empty()) return;
    window_->FlashTitle(wrote.substr(wrote.rfind('/') + 1));
    if (isatty(STDERR_FILENO)) std::fprintf(stderr, "quordemo: wrote %s\n", wrote.c_str());
  }

  // The tty and the window were looked at, and what they had handled, at
  // `when` (program time).
  void Looked(int64_t when) {
    looked_ = true;
    lookedAt_ = when;
  }

  // The retrace timer: readable from the deadline `at` (monotonic us) on.
  // A wait that a key cut short goes on with the timer as it is.
  bool ArmClock(int64_t at) {
    if (at == armedAt_) return true;
    armedAt_ = -1;
    itimerspec when{};
    when.it_value.tv_sec = at / 1000000;
    when.it_value.tv_nsec = (at % 1000000) * 1000;
    if (timerfd_settime(clock_, TFD_TIMER_ABSTIME, &when, nullptr) != 0) return false;
    armedAt_ = at;
    return true;
  }

  std::unique_ptr<SdlAudio> audio_;
  Recorder recorder_;
  CardStream card_;  // the card on the retrace clock, when no device opened
  SpeakerMix speakers_;
  int volume_, separation_;  // the speakers' level and stereo separation, 0..100
  bool toldNoDevice_ = false;
  pc::SoundPull pull_ = nullptr;
  pc::SoundFormat format_{};
  int64_t soundSince_ = -1;                 // when the recorded device opened
  std::atomic<int64_t> recordedFrames_{0};  // sample frames recorded since
  void* user_ = nullptr;
  const std::string videosDir_;  // asked for (empty: the XDG videos directory's)
  // The settings file, and whether the window's placement is kept there.
  const std::string settingsFile_;
  const bool remember_;
  int64_t start_ = 0;
  int clock_ = -1;           // the retrace timer (timerfd), -1 without one
  int64_t armedAt_ = -1;     // the deadline it is set for (monotonic us)
  bool looked_ = false;      // the tty and the window have been looked at,
  int64_t lookedAt_ = 0;     // last at this time
  uint32_t retrace_ = 0;     // the last retrace begun
  const bool textInWindow_;  // text mode in the window, not on the terminal
  int mode_ = pc::kTextMode;
  TextPicture text_;
  bool windowShown_ = false;
  bool down_ = false;
};

}  // namespace

std::unique_ptr<pc::Host> CreateInteractiveHost(const HostOptions& options) {
  // Without a display there is no show: say so before the dialog begins.
  std::unique_ptr<Window> window = CreateWindow(options);
  if (!window) {
    std::fprintf(stderr,
                 "quordemo: no display for the window; use --headless to run without one\n");
    return nullptr;
  }
  auto terminal =
      std::make_unique<Terminal>(STDIN_FILENO, STDOUT_FILENO, ColourDepthFromEnvironment());
  // Started from a desktop (no terminal to type into) the window is the screen.
  bool textInWindow = options.windowText || !isatty(STDIN_FILENO);
  return std::make_unique<InteractiveHost>(std::move(window), std::move(terminal), options,
                                           textInWindow);
}

}  // namespace host
