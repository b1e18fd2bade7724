#include "host/window/window.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "host/record/capture_files.h"
#include "host/window/display_loss.h"
#include "host/window/full_screen.h"
#include "host/window/gl_probe.h"
#include "host/window/pages_beside.h"
#include "host/window/screenshot.h"
#include "host/window/window_icon.h"
#include "host/window/window_keys.h"
#include "host/window/window_output.h"
#include "host/window/window_picture.h"
#include "host/window/window_start.h"
#include "host/window/window_title.h"
#include "host/window/x11_output.h"
#include "platform/files.h"
#include "platform/host.h"

namespace host {
namespace {

constexpr int kWidth = pc::kScreenWidth, kHeight = pc::kScreenHeight;
// The 200 lines fill a 4:3 screen: shown, the picture is 320 x 240.
constexpr int kShownHeight = kWidth * 3 / 4;

}  // namespace

void DefaultWindowSize(int usableW, int usableH, int& width, int& height) {
  // Room for the title bar the window manager adds above the drawable.
  constexpr int kTitleBar = 32;
  int h = usableH - kTitleBar;
  if (usableW * 3 / 4 < h) h = usableW * 3 / 4;
  if (h > 960) h = 960;
  h -= h % 3;
  if (h < kShownHeight) h = kShownHeight;
  height = h;
  width = h / 3 * 4;
}

namespace {

// The window's first size: as asked, else one that fits the desktop.
void FirstSize(int& width, int& height) {
  if (width > 0 && height > 0) return;
  width = 1280;
  height = 960;
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) == 0) {
    DefaultWindowSize(usable.w, usable.h, width, height);
  }
}

class SdlWindow final : public Window {
 public:
  explicit SdlWindow(const WindowSettings& settings)
      : fullScreen_(settings.fullscreen),
        width_(settings.width),
        height_(settings.height),
        scaler_(settings.scaler),
        picturesDir_(settings.picturesDir) {}

  ~SdlWindow() override {
    Close();
    // Closing the video system would talk to a server that is gone.
    if (!DisplayLost()) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  void SetVisible(bool visible) override {
    if (visible) {
      Open();
    } else {
      Close();
    }
  }

  void Present(const pc::Snapshot& snap) override {
    if (!window_ || DisplayLost() || snap.mode != pc::kGraphicsMode || !snap.frame || !snap.dac)
      return;
    // The show redraws little between most retraces (a fade, a still
    // picture): an unchanged picture costs two compares and no drawing.
    if (picture_.TakeIndexed(snap.frame, snap.dac) || dirty_) Show();
  }

  void PresentRgba(const uint8_t* rgba, int width, int height) override {
    if (!window_ || !rgba || DisplayLost()) return;
    if (picture_.TakeRgba(rgba, width, height) || dirty_) Show();
  }

  void ExpectRgba(int width, int height) override {
    if (width <= 0 || height <= 0) return;
    picture_.ReserveRgba(width, height);
    PagesBeside(picture_.Pixels(), static_cast<size_t>(width) * height * 4);
    PagesBeside(picture_.Frame(), static_cast<size_t>(width) * height * 4);
  }

  uint32_t Keystrokes() const override { return keystrokes_; }

  void Pump() override {
    if (DisplayLost()) return;
    SDL_Event e;
    while (SDL_PollEvent(&e)) Handle(e);
    EndFlash();
    if (window_ && dirty_) Show();
  }

  void WaitEvents(int64_t timeoutUs) override {
    // The program ends at once; the caller's wait sees it.
    if (DisplayLost()) return;
    // Whole milliseconds, never longer than asked: the caller sleeps the rest.
    auto ms = static_cast<int>(timeoutUs / 1000);
    if (ms > 0) SDL_WaitEventTimeout(nullptr, ms);
    Pump();
  }

  int WaitFd() override {
    // The connection of a server that is gone reads as its end for ever.
    if (!window_ || !x11_ || DisplayLost()) return -1;
    if (x11_->EventsQueued() || SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) {
      Pump();
    } else {
      // A note in the title ends on time without an event to carry it.
      EndFlash();
    }
    return x11_->ConnectionFd();
  }

  bool Placement(int& width, int& height, bool& fullscreen) const override {
    return fullScreen_.Placement(width, height, fullscreen);
  }

  uint32_t WindowIdForTest() const override { return window_ ? SDL_GetWindowID(window_) : 0; }

  bool ReadPixelsForTest(std::vector<uint32_t>& argb, int& width, int& height) override {
    if (!window_ || !output_) return false;
    if (dirty_) Show();
    return output_->ReadBack(picture_, scaler_, argb, width, height);
  }

 private:
  void Open() {
    if (window_) return;
    choice_.Decide();
    if (DisplayLost()) return;
    window_ = MakeSdlWindow();
    if (!window_) return;
    WatchDisplayOf(window_);
    x11_ = OnX11() ? X11Output::Create(window_) : nullptr;
    output_ = choice_.Open(window_, x11_.get(), [this] { return MakeSdlWindow(); });
    if (!output_) {
      Close();
      return;
    }
    fullScreen_.Opened(window_, x11_.get());
    SDL_StartTextInput();
    SDL_RaiseWindow(window_);
    // Mode 13h starts from a frame of colour 0 under the default colours.
    picture_.Reset();
    Show();
  }

  SDL_Window* MakeSdlWindow() const {
    int w = width_, h = height_;
    FirstSize(w, h);
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    // On X11 full screen is asked for once the window is there: without a
    // window manager nobody would answer the request.
    if (fullScreen_.On() && !OnX11()) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_Window* window =
        SDL_CreateWindow(kWindowTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
    if (!window) {
      std::fprintf(stderr, "quordemo: cannot open the window: %s\n", SDL_GetError());
      return nullptr;
    }
    SDL_SetWindowMinimumSize(window, kWidth, kHeight);
    SetWindowIcon(window);
    return window;
  }

  void Close() {
    if (DisplayLost()) {
      // Nothing of the window is taken down: each step would be a request
      // to a server that is gone. What it held stays reachable to the end.
      static auto* kept = new std::vector<std::shared_ptr<void>>;
      kept->emplace_back(std::move(output_));
      kept->emplace_back(std::move(x11_));
      window_ = nullptr;
      fullScreen_.Closed();
      return;
    }
    fullScreen_.KeepPlacement();
    fullScreen_.Closed();
    // The output before the X link and the window it draws into.
    output_.reset();
    x11_.reset();
    if (window_) SDL_DestroyWindow(window_);
    window_ = nullptr;
    SDL_ShowCursor(SDL_ENABLE);
  }

  void Show() {
    if (output_) output_->Show(picture_, scaler_, dirty_);
    dirty_ = false;
  }

  void Handle(const SDL_Event& e) {
    switch (e.type) {
      case SDL_QUIT:
        pc::Input({pc::InputEvent::kTerminate});
        break;
      case SDL_WINDOWEVENT:
        if (!window_ || e.window.windowID != SDL_GetWindowID(window_)) break;
        switch (e.window.event) {
          case SDL_WINDOWEVENT_CLOSE:
            pc::Input({pc::InputEvent::kTerminate});
            break;
          case SDL_WINDOWEVENT_SHOWN:
          case SDL_WINDOWEVENT_EXPOSED:
          case SDL_WINDOWEVENT_RESIZED:
          case SDL_WINDOWEVENT_SIZE_CHANGED:
            fullScreen_.KeepPlacement();
            dirty_ = true;
            break;
          case SDL_WINDOWEVENT_RESTORED:
          case SDL_WINDOWEVENT_MAXIMIZED:
            dirty_ = true;
            break;
          default:
            break;
        }
        break;
      case SDL_RENDER_TARGETS_RESET:
        dirty_ = true;
        break;
      case SDL_RENDER_DEVICE_RESET:
        if (output_) output_->DeviceLost();
        dirty_ = true;
        break;
      case SDL_KEYDOWN: {
        const SDL_Keysym& k = e.key.keysym;
        Act(keys_.KeyDown(k.sym, k.scancode, k.mod), e.key.repeat != 0);
        break;
      }
      case SDL_TEXTINPUT: {
        WindowKey typed[SDL_TEXTINPUTEVENT_TEXT_SIZE];
        int n = keys_.Text(e.text.text, typed, SDL_TEXTINPUTEVENT_TEXT_SIZE);
        for (int i = 0; i < n; i++) Act(typed[i], false);
        break;
      }
      default:
        break;
    }
  }

  void Act(const WindowKey& key, bool repeat) {
    switch (key.action) {
      case WindowKey::kStore:
        // Held keys repeat as the typematic does.
        pc::Input({pc::InputEvent::kKey, key.ascii, key.scan});
        keystrokes_++;
        break;
      case WindowKey::kBreak:
        pc::Input({pc::InputEvent::kBreak});
        keystrokes_++;
        break;
      case WindowKey::kToggleFullscreen:
        if (!repeat) {
          fullScreen_.Toggle();
          dirty_ = true;
        }
        break;
      case WindowKey::kScreenshot:
        if (!repeat) Screenshot();
        break;
      case WindowKey::kCaptureSound:
        if (!repeat && onCapture_) onCapture_(Capture::kSound);
        break;
      case WindowKey::kCaptureVideo:
        if (!repeat && onCapture_) onCapture_(Capture::kVideo);
        break;
      case WindowKey::kPause:
        if (!repeat && onHostKey_) onHostKey_(HostKey::kPause);
        break;
      // A held volume key goes on stepping, as the typematic repeats.
      case WindowKey::kVolumeUp:
        if (onHostKey_) onHostKey_(HostKey::kVolumeUp);
        break;
      case WindowKey::kVolumeDown:
        if (onHostKey_) onHostKey_(HostKey::kVolumeDown);
        break;
      case WindowKey::kNone:
        break;
    }
  }

  // What the window shows, as it shows it and as it is, into the pictures
  // directory; the title names the file for two seconds.
  void Screenshot() {
    if (!window_ || picture_.Empty()) return;
    int w = 0, h = 0;
    SDL_GetWindowSizeInPixels(window_, &w, &h);
    std::string name = SaveScreenshot(
        CaptureDirectory(picturesDir_, "XDG_PICTURES_DIR", "Pictures"), picture_, scaler_, w, h);
    if (name.empty()) return;
    // As a recording's end: the title names the file for a while, a person at
    // the terminal gets its whole path.
    FlashTitle(name.substr(name.rfind('/') + 1));
    if (files::IsTerminal(2)) files::Print(stderr, "quordemo: wrote %s\n", name.c_str());
  }

  void FlashTitle(const std::string& note) override {
    title_.Flash(note, SDL_GetTicks64());
    ShowTitle();
  }

  void OnCapture(const std::function<void(Capture)>& handler) override { onCapture_ = handler; }
  void OnHostKey(const std::function<void(HostKey)>& handler) override { onHostKey_ = handler; }

  void SetPaused(bool paused) override {
    title_.SetPaused(paused);
    ShowTitle();
  }

  void SetRecordingNote(const std::string& note) override {
    title_.SetNote(note);
    ShowTitle();
  }

  void ShowTitle() {
    if (window_ && !DisplayLost()) SDL_SetWindowTitle(window_, title_.Text().c_str());
  }

  void EndFlash() {
    if (title_.EndFlash(SDL_GetTicks64())) ShowTitle();
  }

  SDL_Window* window_ = nullptr;
  std::unique_ptr<X11Output> x11_;  // the window's X link, on X11
  OutputChoice choice_;
  std::unique_ptr<WindowOutput> output_;  // how the picture reaches the screen
  FullScreen fullScreen_;
  int width_, height_;  // the window's size asked for (0: fit the desktop)
  render::Scaler scaler_;
  const std::string picturesDir_;  // asked for (empty: the XDG pictures directory's)
  bool dirty_ = true;              // the window needs drawing again
  WindowPicture picture_;
  WindowKeyMapper keys_;
  uint32_t keystrokes_ = 0;
  std::function<void(Capture)> onCapture_;
  std::function<void(HostKey)> onHostKey_;
  WindowTitle title_{kWindowTitle};
};

}  // namespace

WindowSettings WindowSettingsFrom(const HostOptions& options) {
  WindowSettings s;
  s.fullscreen = options.fullscreen;
  s.scaler = options.scaler;
  s.picturesDir = options.picturesDir;
  if (options.width > 0 && options.height > 0) {
    s.width = options.width;
    s.height = options.height;
  } else if (options.scale > 0) {
    s.width = kWidth * options.scale;
    s.height = kShownHeight * options.scale;
  }
  return s;
}

namespace {

// The video system up on a display that shows something: with no display SDL
// falls back to a driver that shows nothing, and a show nobody can see is no
// window, unless that driver was asked for by name.
bool VideoUp() {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
  const char* asked = SDL_getenv("SDL_VIDEODRIVER");
  const char* driver = SDL_GetCurrentVideoDriver();
  bool invisible =
      driver && (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0);
  if (invisible && !(asked && SDL_strcasecmp(asked, driver) == 0)) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return false;
  }
  return true;
}

}  // namespace

std::unique_ptr<Window> CreateWindow(const WindowSettings& settings) {
  // The host handles SIGINT and SIGTERM itself; the present never waits for
  // the vsync; the low-resolution picture is scaled by whole source pixels,
  // crisp; a window surface goes to the X server as it is, not through GL.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
  // The class the desktop knows the menu entry by, before any thread starts.
  NameWindowClass();
  // No display to connect to: say no before SDL probes its drivers (and
  // prints their complaints).
  const char* asked = SDL_getenv("SDL_VIDEODRIVER");
  if (!asked && !SDL_getenv("DISPLAY") && !SDL_getenv("WAYLAND_DISPLAY")) return nullptr;
  // Another driver asked for by name is started here and now (it answers at
  // once whether it works); the display's own start goes beside the dialog.
  const bool x11 = asked && SDL_strcasecmp(asked, "x11") == 0;
  const bool aside = !asked || x11;
#ifndef _WIN32
  // A display that does not answer is no display, told before the dialog.
  std::shared_ptr<void> answered = aside ? DisplayAnswers() : nullptr;
  if (aside && !answered) return nullptr;
#endif
  // Whether GL is worth it is asked before SDL opens its own connection (a
  // child must not share it) and before any thread starts.
  const char* renderer = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
  bool named = renderer && *renderer;
#ifndef _WIN32
  if (aside) LaunchNoSessionBus();
#endif
  if ((!asked || x11) && !named) StartGlProbe();
  if (!aside) return VideoUp() ? std::make_unique<SdlWindow>(settings) : nullptr;
#ifdef _WIN32
  // Windows keeps a window's messages on the thread that made it: no thread.
  return VideoUp() ? std::make_unique<SdlWindow>(settings) : nullptr;
#else
  // The video system's own start takes tens of milliseconds that the dialog
  // does not need: it runs beside the dialog's first lines. Should it fail
  // on a display that took the connection, the run ends as without one, as
  // soon as the window is first asked for.
  return StartWindowAside(
      [answered = std::move(answered), settings]() mutable {
        bool up = VideoUp();
        answered.reset();
        // The image's memory, for the window and full screen, made here
        // rather than at the mode switch or a toggle.
        // SDL keeps an error text for each thread that set one; this thread
        // is not SDL's own, so its text goes with it here.
        SDL_TLSCleanup();
        return up;
      },
      [settings] { return std::make_unique<SdlWindow>(settings); },
      [] {
        std::fprintf(stderr,
                     "quordemo: no display for the window; use --headless to run without one\n");
        std::exit(1);
      },
      [] { SDL_QuitSubSystem(SDL_INIT_VIDEO); },
      // The image's memory, for the window and full screen, made beside the
      // dialog rather than at the mode switch or a toggle.
      [settings] {
        if (!OnX11()) return;
        int w = settings.width, h = settings.height;
        FirstSize(w, h);
        X11Output::ReserveMemory(X11ImageBytes(settings.scaler, w, h));
      });
#endif
}

}  // namespace host
