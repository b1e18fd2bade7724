#include "host/window/window.h"

#include <SDL.h>
#include <SDL_opengl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "host/record/capture_files.h"
#include "host/window/gl_probe.h"
#include "host/window/screenshot.h"
#include "host/window/window_keys.h"
#include "host/window/window_picture.h"
#include "host/window/window_software.h"
#include "host/window/x11_output.h"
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

// ARGB8888, the renderer's texture.
constexpr PixelLayout kTextureLayout{16, 8, 0, 0xFF000000u};

// True when the renderer draws through OpenGL rasterised on the CPU (Mesa's
// llvmpipe, as under Xvfb or in a virtual machine): scaling a full window
// there costs many milliseconds per frame, the window surface far less.
// Only asked off X11, where the GL probe cannot tell beforehand.
bool SoftwareGl(SDL_Renderer* renderer) {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer, &info) != 0 || std::strncmp(info.name, "opengl", 6) != 0) {
    return false;
  }
  auto getString =
      reinterpret_cast<const GLubyte* (*)(GLenum)>(SDL_GL_GetProcAddress("glGetString"));
  if (!getString) return false;
  auto name = reinterpret_cast<const char*>(getString(GL_RENDERER));
  if (!name) return false;
  for (const char* soft : {"llvmpipe", "softpipe", "Software Rasterizer", "SWR"}) {
    if (std::strstr(name, soft)) return true;
  }
  return false;
}

bool OnX11() {
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver && SDL_strcmp(driver, "x11") == 0;
}

class SdlWindow final : public Window {
 public:
  explicit SdlWindow(const WindowSettings& settings)
      : fullscreen_(settings.fullscreen),
        width_(settings.width),
        height_(settings.height),
        scaler_(settings.scaler) {}

  ~SdlWindow() override {
    Close();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  void SetVisible(bool visible) override {
    if (visible) {
      Open();
    } else {
      Close();
    }
  }

  void Present(const pc::Snapshot& snap) override {
    if (!window_ || snap.mode != pc::kGraphicsMode || !snap.frame || !snap.dac) return;
    // The show redraws little between most retraces (a fade, a still
    // picture): an unchanged picture costs two compares and no drawing.
    if (picture_.TakeIndexed(snap.frame, snap.dac) || dirty_) Show();
  }

  void PresentRgba(const uint8_t* rgba, int width, int height) override {
    if (!window_ || !rgba) return;
    if (picture_.TakeRgba(rgba, width, height) || dirty_) Show();
  }

  uint32_t Keystrokes() const override { return keystrokes_; }

  void Pump() override {
    SDL_Event e;
    while (SDL_PollEvent(&e)) Handle(e);
    EndFlash();
    if (window_ && dirty_) Show();
  }

  void WaitEvents(int64_t timeoutUs) override {
    // Whole milliseconds, never longer than asked: the caller sleeps the rest.
    auto ms = static_cast<int>(timeoutUs / 1000);
    if (ms > 0) SDL_WaitEventTimeout(nullptr, ms);
    Pump();
  }

  int WaitFd() override {
    if (!window_ || !x11_) return -1;
    if (x11_->EventsQueued() || SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) {
      Pump();
    } else {
      // A note in the title ends on time without an event to carry it.
      EndFlash();
    }
    return x11_->ConnectionFd();
  }

  uint32_t WindowIdForTest() const override { return window_ ? SDL_GetWindowID(window_) : 0; }

  bool ReadPixelsForTest(std::vector<uint32_t>& argb, int& width, int& height) override {
    if (!window_) return false;
    if (dirty_ && !renderer_) Show();
    if (renderer_) {
      SDL_GetRendererOutputSize(renderer_, &width, &height);
      argb.assign(static_cast<size_t>(width) * height, 0);
      DrawWithRenderer();
      int rc = SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, argb.data(),
                                    width * 4);
      SDL_RenderPresent(renderer_);
      dirty_ = false;
      return rc == 0;
    }
    // What the X server has in the window.
    if (output_ == Output::kX11) return x11_->ReadBack(argb, width, height);
    // The surface as the presents left it: what the display was sent.
    SDL_Surface* s = SDL_GetWindowSurface(window_);
    if (!s) return false;
    width = s->w;
    height = s->h;
    argb.assign(static_cast<size_t>(width) * height, 0);
    return SDL_ConvertPixels(width, height, s->format->format, s->pixels, s->pitch,
                             SDL_PIXELFORMAT_ARGB8888, argb.data(), width * 4) == 0;
  }

 private:
  // How the picture reaches the screen: a renderer (a GPU scales the
  // picture), the X server's own image requests, or SDL's window surface;
  // the last two are scaled here.
  enum class Output { kUndecided, kRenderer, kX11, kSurface };

  // A renderer only where GL is done by a GPU: on X11 a child process asks
  // (GL is never loaded here otherwise); elsewhere the renderer is made and
  // looked at.
  Output Decide() {
    const char* driver = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    if (driver && *driver) return Output::kRenderer;
    if (OnX11()) {
      // The child has had the whole dialog to answer; one that has not by
      // now is not waited for long (the X server's own images work
      // everywhere).
      return GlProbeAnswer(250) == GlKind::kHardware ? Output::kRenderer : Output::kX11;
    }
    return Output::kUndecided;
  }

  void Open() {
    if (window_) return;
    if (output_ == Output::kUndecided) output_ = Decide();
    if (!CreateSdlWindow()) return;
    x11_ = OnX11() ? X11Output::Create(window_) : nullptr;
    manualFullscreen_ = x11_ && !x11_->HasWindowManager();
    if (output_ == Output::kX11 && !x11_) output_ = Output::kSurface;
    bool surfaceFits = SDL_BYTESPERPIXEL(SDL_GetWindowPixelFormat(window_)) == 4;
    if (output_ == Output::kUndecided) {
      // Off X11: the accelerated renderer unless its GL is rasterised on the
      // CPU, then the window surface.
      renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
      if (renderer_ && surfaceFits && SoftwareGl(renderer_)) {
        SDL_DestroyRenderer(renderer_);
        SDL_DestroyWindow(window_);
        renderer_ = nullptr;
        window_ = nullptr;
        if (!CreateSdlWindow()) return;
      }
      output_ = renderer_ ? Output::kRenderer : Output::kSurface;
    } else if (output_ == Output::kRenderer) {
      // A present that waited for a 60 Hz vsync would stretch the 70 Hz
      // retrace steps, so the renderer never synchronises.
      renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
      if (!renderer_) output_ = x11_ ? Output::kX11 : Output::kSurface;
    }
    if (output_ == Output::kSurface && !surfaceFits && !renderer_) {
      renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
      if (renderer_) output_ = Output::kRenderer;
    }
    if (output_ == Output::kRenderer && !renderer_) {
      std::fprintf(stderr, "quordemo: cannot draw in the window: %s\n", SDL_GetError());
      Close();
      return;
    }
    SDL_RendererInfo info;
    softwareRenderer_ = renderer_ && SDL_GetRendererInfo(renderer_, &info) == 0 &&
                        (info.flags & SDL_RENDERER_SOFTWARE);
    if (fullscreen_) ApplyFullscreen();
    SDL_ShowCursor(fullscreen_ ? SDL_DISABLE : SDL_ENABLE);
    SDL_StartTextInput();
    SDL_RaiseWindow(window_);
    // Mode 13h starts from a frame of colour 0 under the default colours.
    picture_.Reset();
    Show();
  }

  bool CreateSdlWindow() {
    int w = width_, h = height_;
    SDL_Rect usable;
    if (w <= 0 || h <= 0) {
      w = 1280;
      h = 960;
      if (SDL_GetDisplayUsableBounds(0, &usable) == 0) DefaultWindowSize(usable.w, usable.h, w, h);
    }
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    // On X11 full screen is asked for once the window is there: without a
    // window manager nobody would answer the request.
    if (fullscreen_ && !OnX11()) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window_ =
        SDL_CreateWindow(kWindowTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
    if (!window_) {
      std::fprintf(stderr, "quordemo: cannot open the window: %s\n", SDL_GetError());
      return false;
    }
    SDL_SetWindowMinimumSize(window_, kWidth, kHeight);
    return true;
  }

  void Close() {
    DestroyTextures();
    x11_.reset();
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    renderer_ = nullptr;
    window_ = nullptr;
    software_.Drawer().Forget();
    SDL_ShowCursor(SDL_ENABLE);
  }

  void DestroyTextures() {
    if (texture_) SDL_DestroyTexture(texture_);
    if (target_) SDL_DestroyTexture(target_);
    texture_ = target_ = nullptr;
  }

  // The picture into a texture of its own size (only the rows that
  // changed), scaled by the GPU: sharp renders a whole-number prescale into
  // a target first, then draws that with linear filtering.
  void DrawWithRenderer() {
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    if (picture_.Empty()) {
      SDL_RenderClear(renderer_);
      return;
    }
    if (softwareRenderer_) {
      DrawWithSoftwareRenderer();
      return;
    }
    picture_.SetLayout(kTextureLayout);
    int pw = picture_.Width(), ph = picture_.Height();
    if (!texture_ || textureW_ != pw || textureH_ != ph) {
      DestroyTextures();
      texture_ =
          SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, pw, ph);
      if (!texture_) {
        SDL_RenderClear(renderer_);
        return;
      }
      SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
      textureW_ = pw;
      textureH_ = ph;
      picture_.MarkAllChanged();
    }
    if (picture_.AllChanged()) {
      SDL_UpdateTexture(texture_, nullptr, picture_.Pixels(), pw * 4);
    } else if (!picture_.Changed().empty()) {
      int y0 = picture_.Changed().front().row, y1 = picture_.Changed().back().row + 1;
      SDL_Rect rows{0, y0, pw, y1 - y0};
      SDL_UpdateTexture(texture_, &rows, picture_.Pixels() + static_cast<size_t>(y0) * pw, pw * 4);
    }
    picture_.ClearChanges();
    int w, h;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    software_.Drawer().Map(picture_, scaler_, w, h);
    const render::ScaleMap& map = software_.Drawer().CurrentMap();
    SDL_Rect dst{map.rect.x, map.rect.y, map.rect.w, map.rect.h};
    SDL_Texture* shown = texture_;
    if (map.scaler == render::Scaler::kSharp && SDL_RenderTargetSupported(renderer_)) {
      // The GPU's linear filter mixes neighbours over one texel: from a
      // prescale one whole step larger than the picture, that is less than
      // one screen pixel at each edge.
      auto above = [](int source, int length, int k) { return length % source ? k + 1 : k; };
      int tw = pw * above(pw, map.rect.w, map.prescaleX),
          th = ph * above(ph, map.rect.h, map.prescaleY);
      if (!target_ || targetW_ != tw || targetH_ != th) {
        if (target_) SDL_DestroyTexture(target_);
        target_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                    tw, th);
        if (target_) SDL_SetTextureScaleMode(target_, SDL_ScaleModeLinear);
        targetW_ = tw;
        targetH_ = th;
      }
      if (target_ && SDL_SetRenderTarget(renderer_, target_) == 0) {
        SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
        SDL_SetRenderTarget(renderer_, nullptr);
        shown = target_;
      }
    }
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, shown, nullptr, &dst);
  }

  // SDL's own software renderer filters otherwise than a GPU: the picture is
  // scaled here into a texture of the window's size.
  void DrawWithSoftwareRenderer() {
    int w, h;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    if (!texture_ || textureW_ != w || textureH_ != h) {
      DestroyTextures();
      texture_ =
          SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, w, h);
      textureW_ = w;
      textureH_ = h;
      if (!texture_) return;
    }
    void* pixels;
    int pitch;
    if (SDL_LockTexture(texture_, nullptr, &pixels, &pitch) != 0) return;
    software_.Drawer().Draw(picture_, scaler_, static_cast<uint32_t*>(pixels),
                            static_cast<size_t>(pitch) / 4, w, h, kTextureLayout,
                            kTextureLayout.opaque, true);
    SDL_UnlockTexture(texture_);
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
  }

  void Show() {
    if (renderer_) {
      DrawWithRenderer();
      SDL_RenderPresent(renderer_);
    } else if (output_ == Output::kX11) {
      int w, h;
      SDL_GetWindowSize(window_, &w, &h);
      software_.OnX11(*x11_, w, h, picture_, scaler_, dirty_);
    } else {
      software_.OnSurface(window_, picture_, scaler_, dirty_);
    }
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
        DestroyTextures();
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
        if (!repeat) ToggleFullscreen();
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
      case WindowKey::kNone:
        break;
    }
  }

  void ToggleFullscreen() {
    fullscreen_ = !fullscreen_;
    if (!window_) return;
    ApplyFullscreen();
    SDL_ShowCursor(fullscreen_ ? SDL_DISABLE : SDL_ENABLE);
  }

  // Full screen is the desktop's size. A window manager is asked for it;
  // without one (a bare X server) the window itself is moved over the whole
  // screen and back, which also spares waiting for an answer nobody sends.
  void ApplyFullscreen() {
    if (manualFullscreen_) {
      if (fullscreen_) {
        SDL_Rect bounds;
        int display = SDL_GetWindowDisplayIndex(window_);
        if (SDL_GetDisplayBounds(display < 0 ? 0 : display, &bounds) == 0) {
          x11_->CoverScreen(bounds);
        }
      } else {
        x11_->Uncover();
      }
    } else {
      SDL_SetWindowFullscreen(window_, fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    }
    dirty_ = true;
  }

  // What the window shows, as it shows it and as it is, into the pictures
  // directory; the title names the file for two seconds.
  void Screenshot() {
    if (!window_ || picture_.Empty()) return;
    int w = 0, h = 0;
    SDL_GetWindowSizeInPixels(window_, &w, &h);
    PictureRect shown = FitPicture(w, h);
    std::string name = SaveScreenshot(CaptureDirectory("XDG_PICTURES_DIR", "Pictures"), picture_,
                                      scaler_, shown.w, shown.h);
    if (name.empty()) return;
    flash_ = name;
    flashUntil_ = SDL_GetTicks64() + 2000;
    ShowTitle();
  }

  void OnCapture(const std::function<void(Capture)>& handler) override { onCapture_ = handler; }

  void SetRecordingNote(const std::string& note) override {
    note_ = note;
    ShowTitle();
  }

  void ShowTitle() {
    if (!window_) return;
    const std::string& extra = !flash_.empty() ? flash_ : note_;
    std::string title = kWindowTitle;
    if (!extra.empty()) title += " - " + extra;
    SDL_SetWindowTitle(window_, title.c_str());
  }

  // The screenshot's name goes from the title when its time is up.
  void EndFlash() {
    if (flash_.empty() || SDL_GetTicks64() < flashUntil_) return;
    flash_.clear();
    ShowTitle();
  }

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;  // the picture at its own size
  SDL_Texture* target_ = nullptr;   // sharp: the whole-number prescale
  int textureW_ = 0, textureH_ = 0, targetW_ = 0, targetH_ = 0;
  std::unique_ptr<X11Output> x11_;
  bool manualFullscreen_ = false;  // X11 without a window manager
  bool softwareRenderer_ = false;  // SDL's renderer on the CPU
  Output output_ = Output::kUndecided;
  bool fullscreen_;
  int width_, height_;  // the window's size asked for (0: fit the desktop)
  render::Scaler scaler_;
  bool dirty_ = true;  // the window needs drawing again
  WindowPicture picture_;
  SoftwareShow software_;  // the picture drawn here: X11, the window surface
  WindowKeyMapper keys_;
  uint32_t keystrokes_ = 0;
  std::function<void(Capture)> onCapture_;
  std::string note_;   // what is being recorded
  std::string flash_;  // the last screenshot's name, while it is shown
  uint64_t flashUntil_ = 0;
};

}  // namespace

WindowSettings WindowSettingsFrom(const HostOptions& options) {
  WindowSettings s;
  s.fullscreen = options.fullscreen;
  s.scaler = options.scaler;
  if (options.width > 0 && options.height > 0) {
    s.width = options.width;
    s.height = options.height;
  } else if (options.scale > 0) {
    s.width = kWidth * options.scale;
    s.height = kShownHeight * options.scale;
  }
  return s;
}

std::unique_ptr<Window> CreateWindow(const WindowSettings& settings) {
  // The host handles SIGINT and SIGTERM itself; the present never waits for
  // the vsync; the low-resolution picture is scaled by whole source pixels,
  // crisp; a window surface goes to the X server as it is, not through GL.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
  // No display to connect to: say no before SDL probes its drivers (and
  // prints their complaints).
  if (!SDL_getenv("SDL_VIDEODRIVER") && !SDL_getenv("DISPLAY") && !SDL_getenv("WAYLAND_DISPLAY")) {
    return nullptr;
  }
  // Whether GL is worth it is asked before SDL opens its own connection (a
  // child must not share it) and before any thread starts.
  const char* asked = SDL_getenv("SDL_VIDEODRIVER");
  const char* renderer = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
  bool named = renderer && *renderer;
  if ((!asked || SDL_strcasecmp(asked, "x11") == 0) && !named) StartGlProbe();
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return nullptr;
  // With no display SDL falls back to a driver that shows nothing; a show
  // nobody can see is no window, unless that driver was asked for by name.
  const char* driver = SDL_GetCurrentVideoDriver();
  bool invisible =
      driver && (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0);
  if (invisible && !(asked && SDL_strcasecmp(asked, driver) == 0)) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  return std::make_unique<SdlWindow>(settings);
}

}  // namespace host
