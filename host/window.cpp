#include "host/window.h"

#include <SDL.h>
#include <SDL_opengl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "host/png_writer.h"
#include "host/render/frame_rgb.h"
#include "host/window_keys.h"
#include "platform/host.h"

namespace host {
namespace {

constexpr int kWidth = pc::kScreenWidth, kHeight = pc::kScreenHeight;
constexpr int kFrameBytes = pc::kFrameBytes, kDacBytes = pc::kDacBytes;
// The 200 lines fill a 4:3 screen: shown, the picture is 320 x 240.
constexpr int kShownHeight = kWidth * 3 / 4;

}  // namespace

PictureRect FitPicture(int width, int height) {
  PictureRect r{};
  if (width <= 0 || height <= 0) return r;
  if (static_cast<int64_t>(width) * 3 >= static_cast<int64_t>(height) * 4) {
    r.h = height;
    r.w = static_cast<int>((static_cast<int64_t>(height) * 4 + 1) / 3);
  } else {
    r.w = width;
    r.h = static_cast<int>((static_cast<int64_t>(width) * 3 + 2) / 4);
  }
  r.x = (width - r.w) / 2;
  r.y = (height - r.h) / 2;
  return r;
}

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

// True when the renderer draws through OpenGL rasterised on the CPU (Mesa's
// llvmpipe, as under Xvfb or in a virtual machine): scaling a full window
// there costs many milliseconds per frame, the window surface far less.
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

class SdlWindow final : public Window {
 public:
  explicit SdlWindow(const host::HostOptions& options)
      : fullscreen_(options.fullscreen), scale_(options.scale) {}

  ~SdlWindow() override {
    Close();
    if (format_) SDL_FreeFormat(format_);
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
    bool dacChanged = !haveFrame_ || std::memcmp(dac_, snap.dac, kDacBytes) != 0;
    bool frameChanged = !haveFrame_ || std::memcmp(frame_, snap.frame, kFrameBytes) != 0;
    if (dacChanged) {
      std::memcpy(dac_, snap.dac, kDacBytes);
      BuildLookup();
    }
    if (frameChanged) std::memcpy(frame_, snap.frame, kFrameBytes);
    haveFrame_ = true;
    if (dacChanged || frameChanged) textureStale_ = true;
    if (dacChanged || frameChanged || dirty_) Show();
  }

  void Pump() override {
    SDL_Event e;
    while (SDL_PollEvent(&e)) Handle(e);
    if (window_ && dirty_) Show();
  }

  void WaitEvents(int64_t timeoutUs) override {
    // Whole milliseconds, never longer than asked: the caller sleeps the rest.
    auto ms = static_cast<int>(timeoutUs / 1000);
    if (ms > 0) SDL_WaitEventTimeout(nullptr, ms);
    Pump();
  }

  uint32_t WindowIdForTest() const override { return window_ ? SDL_GetWindowID(window_) : 0; }

  bool ReadPixelsForTest(std::vector<uint32_t>& argb, int& width, int& height) override {
    if (!window_) return false;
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
    // The surface as the presents left it: what the display was sent.
    if (dirty_) Show();
    SDL_Surface* s = SDL_GetWindowSurface(window_);
    if (!s) return false;
    width = s->w;
    height = s->h;
    argb.assign(static_cast<size_t>(width) * height, 0);
    return SDL_ConvertPixels(width, height, s->format->format, s->pixels, s->pitch,
                             SDL_PIXELFORMAT_ARGB8888, argb.data(), width * 4) == 0;
  }

 private:
  // How the picture reaches the screen: through a renderer (a GPU scales a
  // 320x200 texture) or the window surface, scaled here.
  enum class Output { kUndecided, kRenderer, kSurface };

  void Open() {
    if (window_) return;
    if (!CreateSdlWindow()) return;
    if (output_ != Output::kSurface) {
      // A present that waited for a 60 Hz vsync would stretch the 70 Hz
      // retrace steps, so the renderer never synchronises.
      renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
      const char* driver = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
      bool named = driver && *driver;
      bool surfaceFits = SDL_BYTESPERPIXEL(SDL_GetWindowPixelFormat(window_)) == 4;
      if (renderer_ && !named && surfaceFits && SoftwareGl(renderer_)) {
        // A window made for GL: open a plain one for the surface.
        SDL_DestroyRenderer(renderer_);
        SDL_DestroyWindow(window_);
        renderer_ = nullptr;
        window_ = nullptr;
        if (!CreateSdlWindow()) return;
      }
      if (!renderer_ && !surfaceFits) {
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
      }
      output_ = renderer_ ? Output::kRenderer : Output::kSurface;
    }
    if (renderer_ && !CreateTexture()) {
      std::fprintf(stderr, "quordemo: cannot draw in the window: %s\n", SDL_GetError());
      Close();
      return;
    }
    SDL_ShowCursor(fullscreen_ ? SDL_DISABLE : SDL_ENABLE);
    SDL_StartTextInput();
    SDL_RaiseWindow(window_);
    // Mode 13h starts from a frame of colour 0 under the default colours.
    haveFrame_ = false;
    Show();
  }

  bool CreateSdlWindow() {
    int w = 1280, h = 960;
    SDL_Rect usable;
    if (scale_ > 0) {
      w = kWidth * scale_;
      h = kShownHeight * scale_;
    } else if (SDL_GetDisplayUsableBounds(0, &usable) == 0) {
      DefaultWindowSize(usable.w, usable.h, w, h);
    }
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (fullscreen_) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window_ =
        SDL_CreateWindow(kWindowTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
    if (!window_) {
      std::fprintf(stderr, "quordemo: cannot open the window: %s\n", SDL_GetError());
      return false;
    }
    SDL_SetWindowMinimumSize(window_, kWidth, kHeight);
    return true;
  }

  bool CreateTexture() {
    if (texture_) SDL_DestroyTexture(texture_);
    // The window's own pixel format where it is 32-bit: the software
    // renderer then scales without converting every screen pixel.
    Uint32 pixelFormat = SDL_GetWindowPixelFormat(window_);
    if (SDL_ISPIXELFORMAT_FOURCC(pixelFormat) || SDL_BYTESPERPIXEL(pixelFormat) != 4) {
      pixelFormat = SDL_PIXELFORMAT_ARGB8888;
    }
    texture_ =
        SDL_CreateTexture(renderer_, pixelFormat, SDL_TEXTUREACCESS_STREAMING, kWidth, kHeight);
    if (!texture_) {
      pixelFormat = SDL_PIXELFORMAT_ARGB8888;
      texture_ =
          SDL_CreateTexture(renderer_, pixelFormat, SDL_TEXTUREACCESS_STREAMING, kWidth, kHeight);
    }
    UseFormat(pixelFormat);
    textureStale_ = true;
    return texture_ != nullptr && format_ != nullptr;
  }

  void Close() {
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    texture_ = nullptr;
    renderer_ = nullptr;
    window_ = nullptr;
    SDL_ShowCursor(SDL_ENABLE);
  }

  // The pixel format of the screen side; the colour lookup follows it.
  void UseFormat(Uint32 pixelFormat) {
    if (format_ && format_->format == pixelFormat) return;
    if (format_) SDL_FreeFormat(format_);
    format_ = SDL_AllocFormat(pixelFormat);
    BuildLookup();
  }

  // The 256 colour registers as screen pixels, 6-bit components to 8 bits.
  void BuildLookup() {
    surfaceStale_ = true;
    if (!format_) return;
    for (int i = 0; i < 256; i++) {
      lut_[i] = SDL_MapRGB(format_, render::Dac8(dac_[i * 3]), render::Dac8(dac_[i * 3 + 1]),
                           render::Dac8(dac_[i * 3 + 2]));
    }
  }

  // Frame memory through the colour registers into the texture.
  void Upload() {
    void* pixels;
    int pitch;
    if (SDL_LockTexture(texture_, nullptr, &pixels, &pitch) != 0) return;
    for (int y = 0; y < kHeight; y++) {
      auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) + y * pitch);
      const uint8_t* src = frame_ + y * kWidth;
      for (int x = 0; x < kWidth; x++) row[x] = lut_[src[x]];
    }
    SDL_UnlockTexture(texture_);
    textureStale_ = false;
  }

  void DrawWithRenderer() {
    if (textureStale_ && haveFrame_) Upload();
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    if (!haveFrame_) return;
    int w, h;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    PictureRect r = FitPicture(w, h);
    SDL_Rect dst{r.x, r.y, r.w, r.h};
    SDL_RenderCopy(renderer_, texture_, nullptr, &dst);
  }

  // Black bars and the picture scaled to the nearest frame pixel (each
  // screen pixel takes the frame pixel under its centre). Rows of the same
  // frame row are copied.
  void DrawOnSurface(SDL_Surface* s) {
    UseFormat(s->format->format);
    PictureRect r = FitPicture(s->w, s->h);
    SDL_Rect bars[4] = {{0, 0, s->w, r.y},
                        {0, r.y + r.h, s->w, s->h - r.y - r.h},
                        {0, r.y, r.x, r.h},
                        {r.x + r.w, r.y, s->w - r.x - r.w, r.h}};
    Uint32 black = SDL_MapRGB(s->format, 0, 0, 0);
    if (!haveFrame_) {
      SDL_FillRect(s, nullptr, black);
      return;
    }
    for (const SDL_Rect& bar : bars) {
      if (bar.w > 0 && bar.h > 0) SDL_FillRect(s, &bar, black);
    }
    if (SDL_MUSTLOCK(s) && SDL_LockSurface(s) != 0) return;
    columns_.resize(static_cast<size_t>(r.w));
    for (int x = 0; x < r.w; x++)
      columns_[x] = static_cast<uint16_t>((2 * x + 1) * kWidth / (2 * r.w));
    const uint32_t* previous = nullptr;
    int previousRow = -1;
    for (int y = 0; y < r.h; y++) {
      int sy = (2 * y + 1) * kHeight / (2 * r.h);
      auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) +
                                              static_cast<size_t>(r.y + y) * s->pitch) +
                  r.x;
      if (sy == previousRow) {
        std::memcpy(row, previous, static_cast<size_t>(r.w) * 4);
        continue;
      }
      const uint8_t* src = frame_ + sy * kWidth;
      for (int x = 0; x < r.w; x++) row[x] = lut_[src[columns_[x]]];
      previous = row;
      previousRow = sy;
    }
    if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
    // The first picture column and row of each frame column and row (and one
    // past the last), for redrawing single frame pixels.
    for (int sx = 0, x = 0; sx <= kWidth; sx++) {
      while (x < r.w && columns_[x] < sx) x++;
      firstColumn_[sx] = x;
    }
    for (int sy = 0, y = 0; sy <= kHeight; sy++) {
      while (y < r.h && (2 * y + 1) * kHeight / (2 * r.h) < sy) y++;
      firstRow_[sy] = y;
    }
    std::memcpy(surfaceFrame_, frame_, kFrameBytes);
    surfaceW_ = s->w;
    surfaceH_ = s->h;
    surfaceStale_ = false;
  }

  void Show() {
    if (renderer_) {
      DrawWithRenderer();
      SDL_RenderPresent(renderer_);
    } else if (SDL_Surface* s = SDL_GetWindowSurface(window_)) {
      if (dirty_ || surfaceStale_ || s->w != surfaceW_ || s->h != surfaceH_) {
        DrawOnSurface(s);
        SDL_UpdateWindowSurface(window_);
      } else {
        DrawChangesOnSurface(s);
      }
    }
    dirty_ = false;
  }

  // Between two retraces the show mostly changes a few rows (the scroller)
  // or a few hundred pixels (the stars): only the frame pixels that differ
  // from what the surface shows are scaled again, and only their rows' spans
  // go to the display.
  void DrawChangesOnSurface(SDL_Surface* s) {
    PictureRect r = FitPicture(s->w, s->h);
    if (SDL_MUSTLOCK(s) && SDL_LockSurface(s) != 0) return;
    std::vector<SDL_Rect>& rects = changedRects_;
    rects.clear();
    for (int sy = 0; sy < kHeight; sy++) {
      const uint8_t* now = frame_ + sy * kWidth;
      const uint8_t* shown = surfaceFrame_ + sy * kWidth;
      if (std::memcmp(now, shown, kWidth) == 0) continue;
      int first = 0, last = kWidth - 1;
      while (now[first] == shown[first]) first++;
      while (now[last] == shown[last]) last--;
      int x0 = firstColumn_[first], x1 = firstColumn_[last + 1];
      int y0 = firstRow_[sy], y1 = firstRow_[sy + 1];
      if (x1 <= x0 || y1 <= y0) continue;
      auto* top = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) +
                                              static_cast<size_t>(r.y + y0) * s->pitch) +
                  r.x;
      for (int x = x0; x < x1; x++) top[x] = lut_[now[columns_[x]]];
      for (int y = y0 + 1; y < y1; y++) {
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) +
                                                static_cast<size_t>(r.y + y) * s->pitch) +
                    r.x;
        std::memcpy(row + x0, top + x0, static_cast<size_t>(x1 - x0) * 4);
      }
      rects.push_back({r.x + x0, r.y + y0, x1 - x0, y1 - y0});
    }
    std::memcpy(surfaceFrame_, frame_, kFrameBytes);
    if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
    if (!rects.empty())
      SDL_UpdateWindowSurfaceRects(window_, rects.data(), static_cast<int>(rects.size()));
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
        textureStale_ = dirty_ = true;
        break;
      case SDL_RENDER_DEVICE_RESET:
        if (renderer_) CreateTexture();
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
        break;
      case WindowKey::kBreak:
        pc::Input({pc::InputEvent::kBreak});
        break;
      case WindowKey::kToggleFullscreen:
        if (!repeat) ToggleFullscreen();
        break;
      case WindowKey::kScreenshot:
        if (!repeat) Screenshot();
        break;
      case WindowKey::kNone:
        break;
    }
  }

  void ToggleFullscreen() {
    fullscreen_ = !fullscreen_;
    if (!window_) return;
    SDL_SetWindowFullscreen(window_, fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    SDL_ShowCursor(fullscreen_ ? SDL_DISABLE : SDL_ENABLE);
    dirty_ = true;
  }

  // The frame as the viewer sees it, 320x200, in the first free
  // quordemo-NNNN.png of the current directory.
  void Screenshot() {
    if (!haveFrame_) return;
    for (int n = 1; n <= 9999; n++) {
      char name[32];
      std::snprintf(name, sizeof name, "quordemo-%04d.png", n);
      if (access(name, F_OK) == 0) continue;
      errno = 0;
      // A screenshot that cannot be written is told like any other output.
      if (!WriteFramePng(name, frame_, dac_)) {
        pc::OutputFailed(name, errno ? std::strerror(errno) : "write failed");
      }
      return;
    }
  }

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  SDL_PixelFormat* format_ = nullptr;  // of the texture or the window surface
  Output output_ = Output::kUndecided;
  bool fullscreen_;
  int scale_;  // --scale: the window is 320 x 240 times this (0: fit the desktop)
  bool haveFrame_ = false;
  bool textureStale_ = true;  // the texture does not hold frame_ through dac_
  bool dirty_ = true;         // the window needs drawing again
  uint8_t frame_[kFrameBytes];
  uint8_t dac_[kDacBytes] = {};
  uint32_t lut_[256];
  std::vector<uint16_t> columns_;  // frame column of each picture column on the surface
  // What the window surface shows, for drawing only what changed.
  uint8_t surfaceFrame_[kFrameBytes];
  bool surfaceStale_ = true;
  int surfaceW_ = 0, surfaceH_ = 0;
  int firstColumn_[kWidth + 1];
  int firstRow_[kHeight + 1];
  std::vector<SDL_Rect> changedRects_;
  WindowKeyMapper keys_;
};

}  // namespace

std::unique_ptr<Window> CreateWindow(const host::HostOptions& options) {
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
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return nullptr;
  // With no display SDL falls back to a driver that shows nothing; a show
  // nobody can see is no window, unless that driver was asked for by name.
  const char* driver = SDL_GetCurrentVideoDriver();
  const char* asked = SDL_getenv("SDL_VIDEODRIVER");
  bool invisible =
      driver && (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0);
  if (invisible && !(asked && SDL_strcasecmp(asked, driver) == 0)) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  return std::make_unique<SdlWindow>(options);
}

}  // namespace host
