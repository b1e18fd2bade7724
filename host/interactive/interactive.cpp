#include "host/interactive/interactive.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "host/interactive/text_device.h"
#include "host/interactive/waits.h"
#include "host/record/framelog.h"
#include "host/record/recording_tap.h"
#include "host/settings_file.h"
#include "host/sound/card_speakers.h"
#include "host/window/display_loss.h"
#include "host/window/window.h"
#include "host/window/window_text.h"
#include "platform/files.h"

namespace host {
namespace {

// The speakers' level moves in these steps.
constexpr int kVolumeStep = 10;

class InteractiveHost final : public pc::Host {
 public:
  InteractiveHost(std::unique_ptr<Window> window, std::unique_ptr<TextDevice> terminal,
                  const host::HostOptions& options, bool textInWindow)
      : window_(std::move(window)),
        terminal_(std::move(terminal)),
        card_(options.audioDevice, options.volume, options.stereoSeparation, tap_),
        tap_(options, *this),
        waits_(*terminal_),
        settingsFile_(options.settingsFile),
        remember_(options.remember && !options.settingsFile.empty()),
        textInWindow_(textInWindow) {
    terminal_->Start();
    // The whole program in the window: it opens at once, for the dialog.
    if (textInWindow_) {
      window_->ExpectRgba(render::kTextWidth, render::kTextHeight);
      ShowWindow(true);
    }
    window_->OnCapture([this](Window::Capture what) {
      std::string wrote =
          what == Window::Capture::kSound ? tap_.ToggleSoundCapture() : tap_.ToggleVideoCapture();
      window_->SetRecordingNote(tap_.Note());
      // The title names the file for a while, as after a screenshot; a
      // person at the terminal gets its whole path.
      if (wrote.empty()) return;
      window_->FlashTitle(wrote.substr(wrote.rfind('/') + 1));
      if (isatty(STDERR_FILENO)) files::Print(stderr, "quordemo: wrote %s\n", wrote.c_str());
    });
    window_->OnHostKey([this](Window::HostKey key) {
      if (key == Window::HostKey::kPause) {
        TogglePause();
      } else {
        ChangeVolume(key == Window::HostKey::kVolumeUp ? kVolumeStep : -kVolumeStep);
      }
    });
  }

  ~InteractiveHost() override { Shutdown(); }

  int64_t Now() override { return waits_.Now(); }
  bool RealClock() const override { return true; }
  void WaitUntil(int64_t deadline) override { waits_.Until(deadline); }

  void WaitForKey() override {
    // No retrace is logged until a key comes: the log is whole up to here
    // while the program waits.
    if (!windowShown_) framelog::Flush();
    waits_.ForKey();
  }

  void Pump() override { waits_.Look(); }

  void RetraceBegins(const pc::Snapshot& snap) override {
    framelog::Retrace(snap);
    retrace_ = snap.retrace;
    // Every retrace is recorded, those that passed while the program was
    // busy too (the newest picture again), so the video keeps the clock.
    tap_.Frame(snap);
    tap_.KeepTimeline(Now(), snap.retrace);
  }

  void ModeSet(int mode) override {
    mode_ = mode;
    // The window opens or closes: the next key poll looks at what is there now.
    waits_.LookAgain();
    if (textInWindow_) {
      text_.Forget();
      return;
    }
    ShowWindow(mode == pc::kGraphicsMode);
    if (!windowShown_) terminal_->Clear();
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
    tap_.TextChanged(view);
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
    bool endScreen = textInWindow_ && mode_ == pc::kTextMode && text_.Drawn();
    if (endScreen) HoldEndScreen();
    int w = 0, h = 0;
    bool fullscreen = false;
    if (remember_ && window_->Placement(w, h, fullscreen)) {
      RememberWindowPlacement(settingsFile_, w, h, fullscreen);
    }
    waits_.Watch(nullptr);
    window_.reset();
    // The end screen is left on the terminal too, as the program leaves it there.
    if (endScreen && isatty(STDOUT_FILENO)) {
      terminal_->Clear();
      terminal_->Show(text_.View());
    }
    terminal_->Restore();
    if (DisplayLost()) std::fprintf(stderr, "quordemo: the display went away\n");
  }

 private:
  // Pause in the window: the machine stops where it is (no retrace begins,
  // the card does not play, the speakers fade out) until the same key again.
  // Recordings hold still with it: their timeline is the machine's.
  void TogglePause() {
    if (down_) return;
    bool paused = !waits_.Paused();
    waits_.Pause(paused);
    card_.SetPaused(paused);
    window_->SetPaused(paused);
  }

  // Ctrl+Plus and Ctrl+Minus: the speakers' level, told in the title.
  void ChangeVolume(int by) {
    window_->FlashTitle("volume " + std::to_string(card_.ChangeVolume(by)));
  }

  void ShowWindow(bool shown) {
    window_->SetVisible(shown);
    windowShown_ = shown;
    waits_.Watch(shown ? window_.get() : nullptr);
  }

  // The last text page stays in the window, blinking, until a key or until the
  // window is closed (or the program is told to end).
  void HoldEndScreen() {
    const uint32_t keys = window_->Keystrokes();
    while (!pc::TerminationPending() && window_->Keystrokes() == keys) {
      uint32_t retrace = pc::LastRetraceBegunAt(Now());
      text_.Blink(*window_, retrace);
      // Until the next change of the blinking (every 8 retraces).
      waits_.For(std::max<int64_t>(pc::RetraceStart((retrace | 7) + 1) - Now(), 1000));
    }
  }

  std::unique_ptr<Window> window_;
  std::unique_ptr<TextDevice> terminal_;
  CardSpeakers card_;
  RecordingTap tap_;
  Waits waits_;  // made last: the program's time begins here
  // The settings file, and whether the window's placement is kept there.
  const std::string settingsFile_;
  const bool remember_;
  uint32_t retrace_ = 0;     // the last retrace begun
  const bool textInWindow_;  // text mode in the window, not on the terminal
  int mode_ = pc::kTextMode;
  WindowText text_;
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
  std::unique_ptr<TextDevice> terminal = TextDevice::Standard();
  // Started from a desktop (no terminal to type into) the window is the screen.
  bool textInWindow = options.windowText || !terminal->PersonTypes();
  return std::make_unique<InteractiveHost>(std::move(window), std::move(terminal), options,
                                           textInWindow);
}

}  // namespace host
