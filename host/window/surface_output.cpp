// The picture drawn on the CPU into SDL's window surface, of which only the
// changed rectangles are sent.
#include <memory>

#include "host/window/window_drawing.h"
#include "host/window/window_output.h"

namespace host {
namespace {

// Draws the picture straight into the window's surface memory and asks SDL to send what changed.
// Show fetches the surface anew each time, has the drawer scale into it, then sends the whole
// window or the drawer's rectangles. ReadBack draws nothing: it converts what earlier calls to
// Show left in the surface.
class SurfaceOutput final : public WindowOutput {
 public:
  explicit SurfaceOutput(SDL_Window* window) : window_(window) {}

  void Show(WindowPicture& picture, render::Scaler scaler, bool full) override {
    SDL_Surface* s = SDL_GetWindowSurface(window_);
    if (!s || s->format->BytesPerPixel != 4) return;
    // A surface of another size holds no earlier picture to build on, so it is drawn whole; the
    // sizes start at 0, which makes the first picture a full one too.
    full = full || s->w != surfaceW_ || s->h != surfaceH_;
    surfaceW_ = s->w;
    surfaceH_ = s->h;
    const SDL_PixelFormat* f = s->format;
    const PixelLayout layout{f->Rshift, f->Gshift, f->Bshift, f->Amask};
    if (SDL_MUSTLOCK(s) && SDL_LockSurface(s) != 0) return;
    // The drawer counts pitch in pixels, SDL in bytes: 5120 bytes become 1280.
    drawer_.Draw(picture, scaler, static_cast<uint32_t*>(s->pixels),
                 static_cast<size_t>(s->pitch) / 4, s->w, s->h, layout, SDL_MapRGB(f, 0, 0, 0),
                 full);
    if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
    if (drawer_.DrewAll()) {
      SDL_UpdateWindowSurface(window_);
      return;
    }
    rects_.clear();
    for (const render::PictureRect& r : drawer_.Drawn()) rects_.push_back({r.x, r.y, r.w, r.h});
    // With no rectangles the screen already matches, so nothing is sent.
    if (!rects_.empty()) {
      SDL_UpdateWindowSurfaceRects(window_, rects_.data(), static_cast<int>(rects_.size()));
    }
  }

  // The surface as the presents left it: what the display was sent.
  bool ReadBack(WindowPicture& picture, render::Scaler scaler, std::vector<uint32_t>& argb,
                int& width, int& height) override {
    (void)picture, (void)scaler;
    SDL_Surface* s = SDL_GetWindowSurface(window_);
    if (!s) return false;
    width = s->w;
    height = s->h;
    argb.assign(static_cast<size_t>(width) * height, 0);
    return SDL_ConvertPixels(width, height, s->format->format, s->pixels, s->pitch,
                             SDL_PIXELFORMAT_ARGB8888, argb.data(), width * 4) == 0;
  }

 private:
  SDL_Window* const window_;
  PictureDrawer drawer_;
  std::vector<SDL_Rect> rects_;
  int surfaceW_ = 0, surfaceH_ = 0;
};

}  // namespace

std::unique_ptr<WindowOutput> MakeSurfaceOutput(SDL_Window* window) {
  return std::make_unique<SurfaceOutput>(window);
}

}  // namespace host
