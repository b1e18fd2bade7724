// The person's host of the Windows program: the whole program in the SDL
// window (the dialog, the show, the end screen held until a key or until the
// window is closed), the sound card through SDL's audio device. Waits sleep
// in the window's event wait until the deadline, never spin.
#include "host/windows/window_host.h"

#include <windows.h>
// timeapi.h needs windows.h before it.
#include <timeapi.h>
// windows.h names a function of its own CreateWindow.
#undef CreateWindow

#include <algorithm>
#include <cstdio>
#include <string>

#include "host/clock.h"
#include "host/record/framelog.h"
#include "host/record/recording_tap.h"
#include "host/settings_file.h"
#include "host/signals.h"
#include "host/sound/card_speakers.h"
#include "host/window/window.h"
#include "host/window/window_text.h"

namespace host {
namespace {

class WindowHost final : public pc::Host {
 public:
  WindowHost(std::unique_ptr<Window> window, const host::HostOptions& options)
      : window_(std::move(window)),
        card_(options.audioDevice, options.volume, options.stereoSeparation, tap_),
        tap_(options, *this),
        settingsFile_(options.settingsFile),
        remember_(options.remember && !options.settingsFile.empty()) {
    CatchEndSignals(nullptr);
    // The system's timer ticks every millisecond while the program runs, not
    // every 15.6: a wait for the next retrace wakes on time.
    timeBeginPeriod(1);
    start_ = MonotonicUs();
    window_->SetVisible(true);
    window_->OnCapture([this](Window::Capture what) {
      std::string wrote =
          what == Window::Capture::kSound ? tap_.ToggleSoundCapture() : tap_.ToggleVideoCapture();
      window_->SetRecordingNote(tap_.Note());
      if (!wrote.empty()) window_->FlashTitle(wrote.substr(wrote.rfind('/') + 1));
    });
  }
  ~WindowHost() override { Shutdown(); }

  int64_t Now() override { return MonotonicUs() - start_; }
  bool RealClock() const override { return true; }

  // The window's events are handled as they come while the deadline nears.
  // The window's events are handled as they come while the deadline nears;
  // the last part of a millisecond is slept on the clock.
  void WaitUntil(int64_t deadline) override {
    window_->Pump();
    for (;;) {
      int64_t left = deadline - Now();
      if (left <= 0 || pc::TerminationPending()) return;
      if (left < 1000) {
        SleepUntilUs(start_ + deadline);
        return;
      }
      window_->WaitEvents(left);
    }
  }

  void WaitForKey() override {
    framelog::Flush();
    window_->WaitEvents(kKeySliceUs);
  }

  void Pump() override { window_->Pump(); }

  void RetraceBegins(const pc::Snapshot& snap) override {
    framelog::Retrace(snap);
    retrace_ = snap.retrace;
    tap_.Frame(snap);
    tap_.KeepTimeline(Now(), snap.retrace);
  }

  void ModeSet(int mode) override {
    mode_ = mode;
    text_.Forget();
  }

  void Retrace(const pc::Snapshot& snap) override {
    if (snap.mode == pc::kGraphicsMode) {
      window_->Present(snap);
    } else if (snap.text && snap.dac) {
      text_.Show(*window_, snap.text, snap.dac, snap.retrace);
    }
  }

  void TextChanged(const pc::TextView& view) override {
    tap_.TextChanged(view);
    // At once, so that a typed key's echo does not wait for the retrace.
    text_.MoveCursor(view.cursorRow, view.cursorCol);
    text_.Show(*window_, view.cells, view.dac, retrace_);
  }

  // The program's teletype lines are its console's: the text page shows them.
  void TeletypeOutput(const char*, int) override {}

  bool OpenSound(const pc::SoundFormat& format, pc::SoundPull pull, void* user) override {
    return card_.Open(format, pull, user, retrace_, Now());
  }
  void CloseSound() override { card_.Close(); }
  void LockSound() override { card_.Lock(); }
  void UnlockSound() override { card_.Unlock(); }

  void Shutdown() override {
    if (down_) return;
    down_ = true;
    card_.Shutdown();
    tap_.Close();
    if (mode_ == pc::kTextMode && text_.Drawn()) HoldEndScreen();
    int w = 0, h = 0;
    bool fullscreen = false;
    if (remember_ && window_->Placement(w, h, fullscreen)) {
      RememberWindowPlacement(settingsFile_, w, h, fullscreen);
    }
    window_.reset();
    if (int sig = EndSignal())
      std::fprintf(stderr, "quordemo: ended by %s\n", SignalName(sig).c_str());
    ReleaseEndSignals();
    timeEndPeriod(1);
  }

 private:
  static constexpr int64_t kKeySliceUs = 100000;

  // The last text page stays in the window, blinking, until a key or until the
  // window is closed (or the program is told to end).
  void HoldEndScreen() {
    const uint32_t keys = window_->Keystrokes();
    while (!pc::TerminationPending() && window_->Keystrokes() == keys) {
      uint32_t retrace = pc::LastRetraceBegunAt(Now());
      text_.Blink(*window_, retrace);
      window_->WaitEvents(std::max<int64_t>(pc::RetraceStart((retrace | 7) + 1) - Now(), 1000));
    }
  }

  std::unique_ptr<Window> window_;
  CardSpeakers card_;
  RecordingTap tap_;
  const std::string settingsFile_;
  const bool remember_;
  int64_t start_ = 0;
  uint32_t retrace_ = 0;
  int mode_ = pc::kTextMode;
  WindowText text_;
  bool down_ = false;
};

}  // namespace

std::unique_ptr<pc::Host> CreateWindowHost(const HostOptions& options) {
  std::unique_ptr<Window> window = CreateWindow(options);
  if (!window) {
    std::fprintf(stderr, "quordemo: cannot open the window; use --headless to run without one\n");
    return nullptr;
  }
  return std::make_unique<WindowHost>(std::move(window), options);
}

}  // namespace host
